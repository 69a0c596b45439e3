/*
 * Binds the eleven data members of a theme, from its name and container to its fog distances and
 * tints, to the text names reflection knows them by; those strings stand apart from the C++
 * identifiers, so renaming a member leaves its text name unchanged.
 */
#include "presentation/EnvironmentTheme.h"

#include "engine/FieldCodecs.h"

void EnvironmentTheme::Reflect(engine::Fields<EnvironmentTheme>& f) {
  f.Field("themeName", &EnvironmentTheme::themeName)
      .Field("themeIcon", &EnvironmentTheme::themeIcon)
      .Field("themeContainer", &EnvironmentTheme::themeContainer)
      .Field("environmentTemplate", &EnvironmentTheme::environmentTemplate)
      .Field("skyBoxColor", &EnvironmentTheme::skyBoxColor)
      .Field("fogColor", &EnvironmentTheme::fogColor)
      .Field("fogStartDistance", &EnvironmentTheme::fogStartDistance)
      .Field("fogEndDistance", &EnvironmentTheme::fogEndDistance)
      .Field("groundColor", &EnvironmentTheme::groundColor)
      .Field("trackColor", &EnvironmentTheme::trackColor)
      .Field("railColor", &EnvironmentTheme::railColor);
}
