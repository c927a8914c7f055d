#pragma once

#include <array>
#include <cstddef>
#include <tuple>
#include <type_traits>
#include <variant>

namespace Tarnwhelm
{
/** Names a curve type without building one, so the caller decides what to build it from. */
template <typename CurveType>
struct CurveTag
{
    using Curve = CurveType;
};

/** The curves a band can choose, in the order of its type parameter, plus the curve that stands
    for any other index. Each curve type gives its name; everything indexed by a band's type is
    derived from this list, so a new curve is its type plus one entry in the list. */
template <typename OtherIndex, typename... Curves>
struct CurveTable
{
    static constexpr int size = (int) sizeof... (Curves);

    static constexpr std::array<const char*, sizeof... (Curves)> names { Curves::name... };

    /** One curve object, the stand-in included; its index in the variant is its type. */
    using Object = std::variant<Curves..., OtherIndex>;

    /** Builds only the curve at index (the stand-in for any other), at the given drive. */
    static Object makeObject (int index, float drive) noexcept
    {
        return withType (index, [drive] (auto tag)
        {
            using Curve = typename decltype (tag)::Curve;
            return Object (std::in_place_type<Curve>, drive);
        });
    }

    template <typename Curve>
    static constexpr int indexOf() noexcept
    {
        constexpr bool matches[] { std::is_same_v<Curve, Curves>... };

        for (int index = 0; index < size; ++index)
            if (matches[index])
                return index;

        return -1;
    }

    /** Calls function with the CurveTag of the curve at index, or of the stand-in for an index
        outside the list. Written as a switch so that the per-sample dispatch is one jump
        through a table; a longer list needs more cases here. */
    template <typename Function>
    static decltype (auto) withType (int index, Function&& function)
    {
        static_assert (size <= 8, "the switch below has eight cases");

        switch (index)
        {
            case 0:  return withTypeAt<0> (function);
            case 1:  return withTypeAt<1> (function);
            case 2:  return withTypeAt<2> (function);
            case 3:  return withTypeAt<3> (function);
            case 4:  return withTypeAt<4> (function);
            case 5:  return withTypeAt<5> (function);
            case 6:  return withTypeAt<6> (function);
            case 7:  return withTypeAt<7> (function);
            default: return withTypeAt<size> (function);
        }
    }

private:
    template <int index, typename Function>
    static decltype (auto) withTypeAt (Function& function)
    {
        if constexpr (index < size)
            return function (CurveTag<std::variant_alternative_t<(std::size_t) index, Object>>{});
        else
            return function (CurveTag<OtherIndex>{});
    }
};
}
