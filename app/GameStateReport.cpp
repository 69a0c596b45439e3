// Game manager, level manager and profile figures for the runner report.
#include "app/Runner.h"

namespace app {

void AddGameStateReport(engine::Json& report) { (void)report; }

}  // namespace app
