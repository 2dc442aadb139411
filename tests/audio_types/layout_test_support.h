#pragma once

// Helpers of the layout tests: speakers and speaker maps from and to plain
// ids, and a fixture that builds the layout registry once.

#include "audio_types/layout_registry.h"
#include "audio_types/speaker_map.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <vector>

inline ESpeaker S(int id)
{
    return static_cast<ESpeaker>(id);
}

inline std::vector<int> Ids(const TSpeakerMap& map)
{
    return std::vector<int>(map.begin(), map.end());
}

inline TSpeakerMap::Ptr Map(const std::vector<int>& ids)
{
    std::vector<ESpeaker> speakers;
    for (int id : ids)
        speakers.push_back(static_cast<ESpeaker>(id));
    return TSpeakerMap::fromRange(speakers);
}

// first, first + 1 ... first + count - 1
inline std::vector<int> IdRun(int first, int count)
{
    std::vector<int> ids;
    for (int i = 0; i < count; ++i)
        ids.push_back(first + i);
    return ids;
}

inline std::vector<int> Concat(std::initializer_list<std::vector<int>> parts)
{
    std::vector<int> ids;
    for (const std::vector<int>& part : parts)
        ids.insert(ids.end(), part.begin(), part.end());
    return ids;
}

class LayoutTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite() { BuildLayoutRegistry(); }
};
