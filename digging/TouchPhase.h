#pragma once

// Phase of a touch as the dig tools record it.
enum class TouchPhase { Began = 0, Moved = 1, Stationary = 2, Ended = 3, Canceled = 4 };
