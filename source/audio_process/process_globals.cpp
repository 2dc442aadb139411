#include "source/audio_process/process_globals.h"

#include "source/audio_process/easy_fades.h"

#include <cmath>

static_assert(kFadeCurveNumbers.size() == size_t(kFadeShapeCount) && kFadeCurveNumbers.back() == kFadeShapeExponentialPlus,
              "one number per fade shape");

const TSpeakerMap::Ptr& MidSideSpeakerMap()
{
    static const TSpeakerMap::Ptr map = TSpeakerMap::fromRange({kSpeakerLeft, kSpeakerRight});
    return map;
}

double ProcessPi()
{
    static const double pi = 4.0 * std::atan(1.0);
    return pi;
}
