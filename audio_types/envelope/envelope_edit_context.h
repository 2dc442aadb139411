#pragma once

// What the envelope operations that edit within a document need of it: the
// render cache that holds the document's envelopes, and its default fade
// shapes. The montage implements it; an editor of lone envelopes may too.
// Used on the document's thread only.

class TEnvelopeRenderCache;
struct TDefaultFadeShapes;

class IEnvelopeEditContext
{
public:
    virtual TEnvelopeRenderCache& envelopeRenderCache() = 0;
    virtual const TDefaultFadeShapes& defaultFadeShapes() const = 0;

protected:
    ~IEnvelopeEditContext() = default;
};
