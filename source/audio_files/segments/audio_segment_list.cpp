#include "source/audio_files/segments/audio_segment_list.h"

#include "source/audio_files/audio_file.h"

#include <algorithm>

TAudioSegmentList::~TAudioSegmentList()
{
    AAudioFileSegment* segment = m_first;
    while (segment) {
        AAudioFileSegment* next = segment->next;
        delete segment;
        segment = next;
    }
}

TAudioSegmentList::Ptr TAudioSegmentList::create()
{
    return Ptr(new TAudioSegmentList);
}

TAudioSegmentList::Ptr TAudioSegmentList::emptySegmentList()
{
    static TAudioSegmentList* const empty = [] {
        auto* list = new TAudioSegmentList;
        // One reference more than any holder gives back: never freed.
        list->retain();
        list->retain();
        return list;
    }();
    return Ptr(empty);
}

TAudioSegmentList::Ptr TAudioSegmentList::copySegments(const TAudioSegmentList& list)
{
    Ptr copy = create();
    for (const AAudioFileSegment* segment = list.m_first; segment; segment = segment->next)
        copy->linkAfter(copy->m_last, segment->clone(ESegmentIdMode::Keep));
    return copy;
}

bool TAudioSegmentList::detach(Ptr& list)
{
    if (!list || list->referenceCount() <= 1)
        return false;
    list = copySegments(*list);
    return true;
}

AAudioFileSegment* TAudioSegmentList::findSegment(AAudioFileSegment* from, int64_t position)
{
    AAudioFileSegment* segment = from;
    while (segment && segment->end() <= position)
        segment = segment->next;
    return segment;
}

void TAudioSegmentList::linkAfter(AAudioFileSegment* anchor, AAudioFileSegment* segment)
{
    segment->previous = anchor;
    segment->next = anchor ? anchor->next : m_first;
    if (segment->next)
        segment->next->previous = segment;
    else
        m_last = segment;
    if (anchor)
        anchor->next = segment;
    else
        m_first = segment;
    ++m_count;
}

void TAudioSegmentList::linkBefore(AAudioFileSegment* anchor, AAudioFileSegment* segment)
{
    linkAfter(anchor->previous, segment);
}

void TAudioSegmentList::unlink(AAudioFileSegment* segment)
{
    if (segment->previous)
        segment->previous->next = segment->next;
    else
        m_first = segment->next;
    if (segment->next)
        segment->next->previous = segment->previous;
    else
        m_last = segment->previous;
    segment->next = nullptr;
    segment->previous = nullptr;
    --m_count;
}

void TAudioSegmentList::appendSilence(int64_t n)
{
    if (n > 0)
        insertSilence(length(), n);
}

void TAudioSegmentList::insertSilence(int64_t position, int64_t n)
{
    insertSegment(new TSilenceSegment(n), position);
}

void TAudioSegmentList::insertSegment(AAudioFileSegment* segment, int64_t position)
{
    if (position > length())
        appendSilence(position - length());
    segment->position = position;
    if (!m_first) {
        linkAfter(nullptr, segment);
        return;
    }
    if (position == length()) {
        linkAfter(m_last, segment);
    } else {
        AAudioFileSegment* t = findSegment(m_first, position);
        if (position == t->position) {
            linkBefore(t, segment);
        } else {
            const int64_t head = position - t->position;
            AAudioFileSegment* rest = t->clone(ESegmentIdMode::New);
            rest->setLength(t->length - head);
            rest->offset = t->offset + head;
            t->setLength(head);
            linkAfter(t, rest);
            linkAfter(t, segment);
        }
        renumber(0);
    }
    mergeAdjacent();
}

void TAudioSegmentList::removeRange(int64_t first, int64_t last)
{
    if (last < first || !m_first)
        return;
    AAudioFileSegment* s = findSegment(m_first, first);
    if (!s || first < 0)
        return;
    last = std::min(last, length() - 1);
    AAudioFileSegment* e = findSegment(s, last);
    if (s == e) {
        const bool fromStart = first == s->position;
        const bool toEnd = last == s->lastFrame();
        if (fromStart && toEnd) {
            unlink(s);
            delete s;
        } else if (fromStart) {
            s->setLengthKeepEnd(s->end() - last - 1);
        } else if (toEnd) {
            s->setLength(first - s->position);
        } else {
            AAudioFileSegment* after = s->clone(ESegmentIdMode::New);
            after->setLengthKeepEnd(s->end() - last - 1);
            linkAfter(s, after);
            s->setLength(first - s->position);
        }
    } else {
        AAudioFileSegment* runStart = s;
        AAudioFileSegment* runStop = e->next;
        if (first != s->position) {
            s->setLength(first - s->position);
            runStart = s->next;
        }
        if (last != e->lastFrame()) {
            e->setLengthKeepEnd(e->end() - last - 1);
            runStop = e;
        }
        for (AAudioFileSegment* segment = runStart; segment && segment != runStop;) {
            AAudioFileSegment* next = segment->next;
            unlink(segment);
            delete segment;
            segment = next;
        }
    }
    renumber(0);
    mergeAdjacent();
}

TAudioSegmentList::Ptr TAudioSegmentList::copyRange(int64_t first, int64_t last) const
{
    if (last < first)
        return {};
    Ptr copy = create();
    if (first >= length())
        return copy;
    for (const AAudioFileSegment* segment = m_first; segment; segment = segment->next) {
        if (segment->end() <= first)
            continue;
        if (segment->position > last)
            break;
        AAudioFileSegment* piece = segment->clone(ESegmentIdMode::New);
        const int64_t start = std::max(first, segment->position);
        const int64_t stop = std::min(segment->end(), last + 1);
        if (start != segment->position || stop != segment->end()) {
            piece->offset += start - segment->position;
            piece->setLength(stop - start);
        }
        piece->position = 0;
        copy->insertSegment(piece, copy->length());
    }
    copy->mergeAdjacent();
    return copy;
}

TAudioSegmentList::Ptr TAudioSegmentList::cutRange(int64_t first, int64_t last)
{
    Ptr copy = copyRange(first, last);
    removeRange(first, last);
    return copy;
}

void TAudioSegmentList::insertList(int64_t position, Ptr list)
{
    if (!list)
        return;
    if (position > length())
        appendSilence(position - length());
    detach(list);
    list->renumber(position);
    while (AAudioFileSegment* segment = list->m_first) {
        list->unlink(segment);
        insertSegment(segment, segment->position);
    }
}

void TAudioSegmentList::overwriteList(int64_t position, Ptr list)
{
    if (!list)
        return;
    if (position > length())
        appendSilence(position - length());
    removeRange(position, position + list->length() - 1);
    insertList(position, std::move(list));
}

void TAudioSegmentList::moveRange(int64_t first, int64_t last, int64_t position)
{
    Ptr copy = copyRange(first, last);
    silenceRange(first, last);
    if (copy)
        overwriteList(position, std::move(copy));
}

void TAudioSegmentList::silenceRange(int64_t first, int64_t last)
{
    if (last < first)
        return;
    // A list that had frames keeps its length even when all of them go.
    const bool hadSegments = m_first != nullptr;
    removeRange(first, last);
    if (hadSegments)
        insertSegment(new TSilenceSegment(last - first + 1), first);
}

bool TAudioSegmentList::removeTrailingSilence()
{
    if (!m_last || m_last->source)
        return false;
    removeRange(m_last->position, m_last->lastFrame());
    return true;
}

void TAudioSegmentList::mergeAdjacent()
{
    AAudioFileSegment* a = m_first;
    while (a && a->next) {
        AAudioFileSegment* b = a->next;
        if (b->source == a->source && (!b->source || a->offset + a->length == b->offset) && a->canMerge(*b)) {
            unlink(b);
            a->setLength(a->length + b->length);
            delete b;
        } else {
            a = b;
        }
    }
}

void TAudioSegmentList::renumber(int64_t start)
{
    for (AAudioFileSegment* segment = m_first; segment; segment = segment->next) {
        segment->position = start;
        start += segment->length;
    }
}

bool TAudioSegmentList::usesSource(const IAudioFile* source) const
{
    for (const AAudioFileSegment* segment = m_first; segment; segment = segment->next) {
        if (segment->source.get() == source)
            return true;
    }
    return false;
}

int64_t TAudioSegmentList::longestSourcePath(QString& path) const
{
    int64_t longest = 0;
    const IAudioFile* chosen = nullptr;
    for (const AAudioFileSegment* segment = m_first; segment; segment = segment->next) {
        if (segment->source && (!chosen || segment->source->frameCount() > longest)) {
            chosen = segment->source.get();
            longest = chosen->frameCount();
        }
    }
    if (chosen)
        path = chosen->filePath();
    return longest;
}

QList<TEditPoint> TAudioSegmentList::editPoints(const IAudioFile* source) const
{
    QList<TEditPoint> marks;
    if (!m_first)
        return marks;
    const AAudioFileSegment* f = m_first;
    if (m_count == 1 && f->source.get() == source && f->offset == 0 && source
        && f->length == source->frameCount())
        return marks;
    const auto mark = [&](int64_t position, int32_t kind) { marks.append({position, kind}); };
    if (f->source.get() == source) {
        if (f->offset > 0)
            mark(f->position, TEditPoint::BaseResumes);
    } else {
        mark(f->position, TEditPoint::ForeignBegins);
        mark(f->end(), TEditPoint::BaseResumes);
    }
    const AAudioFileSegment* r = f;
    const AAudioFileSegment* q = f->next;
    while (q) {
        if (q->source != r->source || r->offset + r->length >= q->offset) {
            if (!q->next && q->source != r->source) {
                mark(q->position, TEditPoint::ForeignBegins);
                break;
            }
            const AAudioFileSegment* n = q->next;
            if (n && n->source == r->source && r->offset < n->offset) {
                const bool rIsBase = r->source.get() == source;
                if (!marks.isEmpty() && marks.last().position == q->position)
                    marks.last().kind = TEditPoint::ForeignBoundary;
                else
                    mark(q->position, rIsBase ? TEditPoint::ForeignBegins : TEditPoint::ForeignBoundary);
                mark(n->position, rIsBase ? TEditPoint::BaseResumes : TEditPoint::ForeignBoundary);
                r = n;
                q = n->next;
                continue;
            }
            mark(q->position, marks.isEmpty() ? TEditPoint::ForeignBegins : TEditPoint::ForeignBoundary);
        } else {
            mark(q->position, TEditPoint::BaseCut);
        }
        r = q;
        q = q->next;
    }
    const AAudioFileSegment* l = m_last;
    const int64_t end = l->end();
    if (l->source.get() == source) {
        if (source && l->offset + l->length != source->frameCount())
            mark(end, TEditPoint::ForeignBegins);
    } else if (marks.isEmpty() || marks.last().position != end) {
        mark(end, TEditPoint::BaseResumes);
    }
    if (!marks.isEmpty() && marks.last().position == l->position
        && (marks.last().kind == TEditPoint::ForeignBegins || marks.last().kind == TEditPoint::ForeignBoundary))
        marks.last().kind = TEditPoint::BaseResumes;
    return marks;
}

bool operator==(const TAudioSegmentList& a, const TAudioSegmentList& b)
{
    if (a.m_count != b.m_count || a.length() != b.length())
        return false;
    for (const AAudioFileSegment *x = a.m_first, *y = b.m_first; x && y; x = x->next, y = y->next) {
        if (!(*x == *y))
            return false;
    }
    return true;
}

TAudioSegmentList::Ptr ChannelList(const TChannelLists& lists, int i)
{
    if (i < 0 || i >= lists.size())
        return {};
    return lists[i];
}

bool AllSameLength(const TChannelLists& lists)
{
    for (const auto& list : lists) {
        if (list->length() != lists.first()->length())
            return false;
    }
    return true;
}

TAudioSegmentList::Ptr LongestList(const TChannelLists& lists)
{
    if (lists.isEmpty())
        return {};
    TAudioSegmentList::Ptr longest = lists.first();
    for (const auto& list : lists) {
        if (list->length() > longest->length())
            longest = list;
    }
    return longest;
}

bool EqualiseLengths(TChannelLists& lists, bool trimTrailingSilence)
{
    if (lists.isEmpty() || AllSameLength(lists))
        return false;
    if (trimTrailingSilence) {
        for (auto& list : lists) {
            TAudioSegmentList::detach(list);
            list->removeTrailingSilence();
        }
    }
    int64_t longest = 0;
    for (const auto& list : lists)
        longest = std::max(longest, list->length());
    for (auto& list : lists) {
        if (list->length() < longest) {
            TAudioSegmentList::detach(list);
            list->appendSilence(longest - list->length());
        }
    }
    return true;
}

bool ChannelListsEqual(const TChannelLists& a, const TChannelLists& b)
{
    if (a.size() != b.size())
        return false;
    for (qsizetype i = 0; i < a.size(); ++i) {
        if (!(*a[i] == *b[i]))
            return false;
    }
    return true;
}
