#pragma once

// TRichVector: the vector type that functions of the program take and
// return, on TFlexVector storage (same growth, same relocation rules).

#include "source/shared/flex_vector.h"

#include <initializer_list>

template <typename T, typename Storage = TFlexVector<T, TVectorFeatures>>
class TRichVector : public Storage
{
public:
    using typename Storage::size_type;

    TRichVector() noexcept = default;
    TRichVector(std::initializer_list<T> items)
    {
        Storage::reserve(size_type(items.size()));
        for (const T& item : items)
            Storage::emplaceBack(item);
    }

    T& append(const T& item) { return Storage::emplaceBack(item); }
    T& append(T&& item) { return Storage::emplaceBack(std::move(item)); }
    void push_back(const T& item) { Storage::emplaceBack(item); }
    void push_back(T&& item) { Storage::emplaceBack(std::move(item)); }

    T& first() noexcept { return (*this)[0]; }
    const T& first() const noexcept { return (*this)[0]; }
    T& last() noexcept { return (*this)[Storage::size() - 1]; }
    const T& last() const noexcept { return (*this)[Storage::size() - 1]; }
};
