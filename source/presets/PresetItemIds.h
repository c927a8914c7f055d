#pragma once

namespace Tarnwhelm
{
/** Item IDs of the preset selector: factory presets by table position, user presets by list
    position, 0 for nothing. */
namespace PresetItemIds
{
    inline constexpr int none = 0;
    inline constexpr int lastFactory = 999;
    inline constexpr int firstUser = 10000;

    inline constexpr int forFactoryIndex (int tableIndex) { return tableIndex + 1; }
    inline constexpr int forUserIndex (int listIndex)     { return firstUser + listIndex; }

    inline constexpr bool isFactory (int id) { return id >= forFactoryIndex (0) && id <= lastFactory; }
    inline constexpr bool isUser (int id)    { return id >= firstUser; }
}
}
