#pragma once

// Helpers of the style layer's tests: a fixture that starts every test with
// the style's resources registered, the light scheme active, empty icon and
// image caches and an empty colour-role registry, and puts the same state
// back afterwards.

#include "lib.qtx/source/style/colors/color_role.h"
#include "lib.qtx/source/style/colors/scheme_colors.h"
#include "lib.qtx/source/style/icons/icon_coloring.h"
#include "lib.qtx/source/style/icons/image_resource.h"
#include "lib.qtx/source/style/icons/named_icon.h"
#include "lib.qtx/source/style/schemes/color_scheme.h"
#include "lib.qtx/source/style/style_resources.h"

#include <gtest/gtest.h>

#include <QtCore/QTemporaryDir>

class StyleFixture : public ::testing::Test
{
protected:
    void SetUp() override
    {
        InitStyleResources();
        reset();
    }
    void TearDown() override { reset(); }

    static void reset()
    {
        SetResourcePixelRatio(0);
        SetPaletteSettingsFolder(QString());
        SetColorScheme(kLightColorScheme);
        FlushNamedIconCaches();
        ClearColorRoles();
    }

    // Selects a scheme the way the application's switch does it, without
    // the application object: the id, then the icon and image flush.
    static void selectScheme(int id)
    {
        SetColorScheme(id);
        FlushNamedIconCaches();
    }
};
