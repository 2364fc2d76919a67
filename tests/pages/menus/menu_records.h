#pragma once

// Menus written in tests as the records a library file keeps.
#include "menu_model/codec.h"

#include <gtest/gtest.h>

// A menu written as its record, as a file keeps it.
inline model::Menu menuOf(const Json &record)
{
    std::optional<model::Menu> menu = model::fromRecord(record);
    EXPECT_TRUE(menu.has_value()) << record.dump();
    return menu.value_or(model::Menu());
}

// A kept menu as its record; null for none.
inline Json recordOf(const std::optional<model::Menu> &menu)
{
    return menu ? model::toRecord(*menu) : Json();
}
