#pragma once

// TEnvelope: the one envelope type of the program, a breakpoint curve over
// time that drives a gain, a pan position, a wet/dry mix or an effect
// parameter. Envelopes are shared by reference count and copied on write:
// a holder that changes an envelope reached through a shared slot calls
// detach first; the copy keeps the id, so render states and change tracking
// keyed by the id go on applying. Points and fields are changed only on the
// thread that owns the holder; the count is atomic.
//
// A volume envelope has at least four points: the fade-in start (0, 0.0),
// the junction that ends the fade-in, the junction that starts the fade-out
// and the fade-out end (last position, 0.0). Every other kind has one
// sustain section from the first to the last point. Points stay ordered by
// position, the first at 0 and the last at the owner's last sample; levels
// stay within 0.0..2.0.

#include "audio_types/envelope/envelope_point.h"
#include "audio_types/model_tree/tree_node.h"
#include "source/shared/inline_array.h"
#include "source/shared/ref_counted.h"
#include "source/shared/retain_ptr.h"

#include <QtCore/QString>

#include <cstdint>
#include <optional>
#include <utility>

class TArchiveDeserializer;
class TArchiveSerializer;
class IEnvelopeEditContext;
class TEnvelopeRenderCache;
struct TArchiveKey;

using TEnvelopePoints = TInlineArray<TEnvelopePoint, 4>;

class TEnvelope final : public TItemNode<1>, public TRefCounted<TAtomicReferenceCounter>
{
public:
    enum EEnvelopeFlag : uint8_t {
        kEnvLegacyVisible = 0x01, // visibility as older files stored it
        kEnvLegacyBit = 0x02,
        kFadeInLocked = 0x04,
        kFadeOutLocked = 0x08,
        kEnvelopeLocked = 0x10,
    };

    // For assign: which id the target ends up with.
    enum EIdMode : int32_t { kKeepSourceId = 0, kNewId = 1, kKeepOwnId = 2 };

    // A new id, no points.
    TEnvelope();
    struct TWithoutId
    {
    };
    // The same with id 0.
    explicit TEnvelope(TWithoutId);
    // Same id, same points; the copy starts unowned.
    TEnvelope(const TEnvelope& source);
    TEnvelope& operator=(const TEnvelope&) = delete;
    ~TEnvelope() override;

    // As the copy constructor, with the point storage sized exactly.
    static TEnvelope* exactCopy(const TEnvelope& source);
    // A new envelope (new id) holding the section of source that contains
    // the point, mapped onto the unit square; no points for a section of no
    // length or no height.
    static TEnvelope extractSection(const TEnvelope& source, int pointIndex);

    // Copies points, type key, steps and flags; active stays. The id by mode
    // (EIdMode; any other value keeps the own id).
    void assign(const TEnvelope& source, int32_t idMode);
    // Type-key code and points (TEnvelopePoint::sameAs); nothing else.
    bool isEqual(const TEnvelope& other) const;

    // ---- Shapes of new envelopes; each renders into the cache when one is given.
    void resetVolume(int64_t lastPosition, int64_t fadeLength, TEnvelopeRenderCache* cache, bool allowShortFades);
    void resetFlat(TEnvelopeRenderCache* cache, int64_t lastPosition, float level);
    void resetFlatUnity(TEnvelopeRenderCache* cache, int64_t lastPosition) { resetFlat(cache, lastPosition, 1.0f); }
    // Removes the points, empties the rendered form and clears the type key.
    void clear(TEnvelopeRenderCache& cache);

    // ---- Queries.
    // Volume envelopes: the section around the point; the result tells
    // whether its end is final. Other kinds: the whole envelope, true.
    bool sectionBounds(int pointIndex, int& first, int& last) const;
    // The fade-in end junction (false) or the fade-out start junction (true); -1 when none.
    int junctionIndex(bool fromEnd) const;
    const TEnvelopePoint* fadeInEndPoint() const;
    const TEnvelopePoint* fadeOutStartPoint() const;
    bool hasFades() const { return typeKey.code == kVolume; }
    uint32_t channelIndex() const { return uint32_t(int32_t(typeKey.channel) - 1); }
    bool isChannelBound() const { return typeKey.channel != 0; }
    QString kindName() const;
    static QString kindName(uint8_t code);
    bool isNeutralVolume() const;
    bool isNeutralFlat() const;
    bool fadeInIsPlain() const;
    bool fadeOutIsPlain() const;
    uint32_t fadeInCurve() const;
    uint32_t fadeOutCurve() const;
    bool isFadeInShape() const;
    bool isFadeOutShape() const;
    bool isSustainShape() const;
    bool isPointShown(const TEnvelopePoint& point) const;
    bool isPointPickable(const TEnvelopePoint& point) const;
    bool isSectionEditable(const TEnvelopePoint& point) const;
    static TEnvelopeTypeKey swappedChannel(TEnvelopeTypeKey key);
    // The visible flag of the envelope's state in the cache (made when missing).
    bool isVisibleIn(TEnvelopeRenderCache& cache) const;
    // 0 none, 1 volume, 2 pan, 4 all, others: visible in the cache.
    bool matchesFilter(int32_t filter, TEnvelopeRenderCache& cache) const;

    // ---- Archive form: a section under the key.
    void writeTo(TArchiveSerializer& writer, TArchiveKey key) const;
    // False, and the envelope unchanged, when the section is absent.
    bool readFrom(TArchiveDeserializer& reader, TArchiveKey key);
    // The text form of the point list in XML archives, and its reader.
    static QByteArray pointsToText(const TEnvelopePoints& points);
    static void pointsFromText(const QByteArray& text, TEnvelopePoints& points);
    // The binary record: count, then 16 bytes a point, little-endian.
    static QByteArray pointsToRecord(const TEnvelopePoints& points);
    static void pointsFromRecord(const char* data, qint64 size, TEnvelopePoints& points);

    // ---- Sharing.
    // When the slot's envelope is shared, puts a private copy (same id) in
    // the slot and returns true; false when the slot holds the only reference.
    static bool detach(TRetainPtr<TEnvelope>& slot);
    // The process-wide empty envelope, never freed by a release.
    static TEnvelope* sharedEmpty();
    static TRetainPtr<TEnvelope> retainSharedEmpty() { return TRetainPtr<TEnvelope>(sharedEmpty()); }

    // ---- Rendering (the drawable and playable form).
    void render(TEnvelopeRenderCache& cache) const;
    // The level on the straight line between the stored points; 0 before
    // the first point.
    float findGermLevelAt(int64_t position) const;
    float quantizeLevel(float level) const;
    void quantizeAll();
    int pointIndexAt(int64_t position) const;
    const TEnvelopePoint* pointAt(int64_t position) const;
    const TEnvelopePoint* pointBefore(int64_t position) const;
    const TEnvelopePoint* pointAfter(int64_t position) const;
    int64_t absolutePosition(int pointIndex, int64_t offset) const;

    // ---- Point editing; each renders into the cache unless said otherwise.
    // A fade that gets a length from zero takes its shape from the partner,
    // else from the context's default shapes (none without a context).
    bool movePoint(TEnvelopeRenderCache& cache, int64_t lastPosition, int pointIndex, int64_t positionChange,
                   float levelChange, bool multiplyLevel, bool forceLevel, const IEnvelopeEditContext* context,
                   const TEnvelope* partner, int32_t partnerMode);
    bool setFadeInLength(IEnvelopeEditContext& context, int64_t fadeInEnd, int64_t lastPosition,
                         const TEnvelope* partner, int32_t partnerMode);
    bool setFadeOutLength(IEnvelopeEditContext& context, int64_t fadeOutLength, int64_t lastPosition,
                          const TEnvelope* partner, int32_t partnerMode);
    // Level < 0 takes the level from the rendered curve; the index or -1.
    int insertPointOnCurve(TEnvelopeRenderCache& cache, int64_t position, float level);
    // Level < 0 takes the germ level; does not render; null when refused.
    TEnvelopePoint* insertPoint(int64_t position, float level, uint32_t extraFlags);
    void deletePoint(TEnvelopeRenderCache& cache, int pointIndex);
    bool deleteSelectedPoints(TEnvelopeRenderCache& cache);
    bool resetSelectedLevels(TEnvelopeRenderCache& cache);
    bool resetSustain(TEnvelopeRenderCache& cache);
    // Whether positions moved, whether a level change was asked.
    std::pair<bool, bool> moveSelectedPoints(TEnvelopeRenderCache& cache, int64_t lastPosition, int64_t positionChange,
                                             float levelChange, bool multiply);
    bool changeSustainLevel(TEnvelopeRenderCache& cache, float levelChange, bool multiply);

    // ---- Selection.
    int countSelected(bool excludeJunctions) const;
    bool anySelected(bool excludeJunctions) const;
    bool deselectAll();
    bool setAllSelected(bool selected);
    void selectFirst();
    int firstSelected() const;
    int lastSelected() const;
    TInlineArray<TEnvelopePoint, 2> selectedNeighbours(double position) const;
    int selectPrevious(bool queryOnly);
    int selectNext(bool queryOnly);

    // ---- Sections and length.
    void applyShape(TEnvelopeRenderCache& cache, int pointIndex, const TEnvelope& shape, bool doRender, bool keepLocks);
    void setFadeInCurve(TEnvelopeRenderCache& cache, uint32_t curveCode, bool doRender);
    void setFadeOutCurve(TEnvelopeRenderCache& cache, uint32_t curveCode, bool doRender);
    bool toggleSmoothing(TEnvelopeRenderCache& cache, int pointIndex, int* pointCount, bool doRender);
    void setSmoothing(TEnvelopeRenderCache& cache, int pointIndex, int* pointCount, bool doRender, bool on);
    void applyLevelToRange(IEnvelopeEditContext& context, int64_t firstPosition, int64_t lastPosition,
                           int64_t ownerLastPosition, int64_t rampLength, float levelFactor, bool selectNewPoints);
    void resize(TEnvelopeRenderCache& cache, int64_t newLength, bool atStart, bool stretchFades);
    void stretchToLength(TEnvelopeRenderCache& cache, int64_t newLength, bool force);
    void flipVertically(TEnvelopeRenderCache& cache);
    void flipHorizontally(TEnvelopeRenderCache& cache);

    // ---- The tree node.
    std::string typeName() const override { return "class TEnvelope"; }
    int64_t objectId() const override { return int64_t(uid); }

    // The last position of the points (0 when there are none).
    int64_t lastPosition() const;

    TEnvelopePoints points;
    uint64_t uid = 0;
    TEnvelopeTypeKey typeKey;
    int32_t steps = 0; // above 0: levels quantised to that many steps over 0..2
    uint8_t flags = 0;
    bool active = true;

private:
    void removePoints(int first, int last) { points.erase(first, last); }
    void sanitizeReadPoints();
    bool hasVolumeStructure() const;
    void levelAfterJunctionMove(int index, float oldLevel, float newLevel);
};
