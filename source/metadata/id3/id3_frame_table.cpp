#include "source/metadata/id3/id3_frame_table.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QHash>

namespace {

struct TFrameName
{
    const char* id;
    const char* name;
};

constexpr TFrameName kFrameNames[] = {
    {"COMM", QT_TRANSLATE_NOOP("Audio", "Comments")},
    {"IPLS", QT_TRANSLATE_NOOP("Audio", "Involved people")},
    {"POPM", QT_TRANSLATE_NOOP("Audio", "Rating")},
    {"TALB", QT_TRANSLATE_NOOP("Audio", "Album")},
    {"TBPM", QT_TRANSLATE_NOOP("Audio", "Beats per minute")},
    {"TCMP", QT_TRANSLATE_NOOP("Audio", "Part of a compilation")},
    {"TCOM", QT_TRANSLATE_NOOP("Audio", "Composer")},
    {"TCON", QT_TRANSLATE_NOOP("Audio", "Genre")},
    {"TCOP", QT_TRANSLATE_NOOP("Audio", "Copyright")},
    {"TDAT", QT_TRANSLATE_NOOP("Audio", "Date")},
    {"TDLY", QT_TRANSLATE_NOOP("Audio", "Playlist delay")},
    {"TENC", QT_TRANSLATE_NOOP("Audio", "Encoded by")},
    {"TEXT", QT_TRANSLATE_NOOP("Audio", "Text writer")},
    {"TFLT", QT_TRANSLATE_NOOP("Audio", "File type")},
    {"TIME", QT_TRANSLATE_NOOP("Audio", "Time")},
    {"TIT1", QT_TRANSLATE_NOOP("Audio", "Content description")},
    {"TIT2", QT_TRANSLATE_NOOP("Audio", "Title")},
    {"TIT3", QT_TRANSLATE_NOOP("Audio", "Subtitle")},
    {"TKEY", QT_TRANSLATE_NOOP("Audio", "Initial key")},
    {"TLAN", QT_TRANSLATE_NOOP("Audio", "Language")},
    {"TMCL", QT_TRANSLATE_NOOP("Audio", "Musician Credits")},
    {"TMED", QT_TRANSLATE_NOOP("Audio", "Media type")},
    {"TOAL", QT_TRANSLATE_NOOP("Audio", "Original album")},
    {"TOFN", QT_TRANSLATE_NOOP("Audio", "Original filename")},
    {"TOLY", QT_TRANSLATE_NOOP("Audio", "Original lyricist/text writer")},
    {"TOPE", QT_TRANSLATE_NOOP("Audio", "Original artist/performer")},
    {"TORY", QT_TRANSLATE_NOOP("Audio", "Original release year")},
    {"TOWN", QT_TRANSLATE_NOOP("Audio", "File owner/licensee")},
    {"TPE1", QT_TRANSLATE_NOOP("Audio", "Lead performer")},
    {"TPE2", QT_TRANSLATE_NOOP("Audio", "Band/Orchestra")},
    {"TPE3", QT_TRANSLATE_NOOP("Audio", "Conductor")},
    {"TPE4", QT_TRANSLATE_NOOP("Audio", "Remixed by")},
    {"TPOS", QT_TRANSLATE_NOOP("Audio", "Disc number")},
    {"TPUB", QT_TRANSLATE_NOOP("Audio", "Publisher")},
    {"TRCK", QT_TRANSLATE_NOOP("Audio", "Track number")},
    {"TRDA", QT_TRANSLATE_NOOP("Audio", "Recording date")},
    {"TRSN", QT_TRANSLATE_NOOP("Audio", "Internet radio station name")},
    {"TRSO", QT_TRANSLATE_NOOP("Audio", "Internet radio station owner")},
    {"TSRC", QT_TRANSLATE_NOOP("Audio", "ISRC")},
    {"TSSE", QT_TRANSLATE_NOOP("Audio", "Software and settings used for encoding")},
    {"TXXX", nullptr},
    {"TYER", QT_TRANSLATE_NOOP("Audio", "Year")},
    {"WCOM", QT_TRANSLATE_NOOP("Audio", "Commercial information webpage")},
    {"WCOP", QT_TRANSLATE_NOOP("Audio", "Legal information webpage")},
    {"WOAF", QT_TRANSLATE_NOOP("Audio", "Official audio file webpage")},
    {"WOAR", QT_TRANSLATE_NOOP("Audio", "Official artist/performer webpage")},
    {"WOAS", QT_TRANSLATE_NOOP("Audio", "Official audio source webpage")},
    {"WORS", QT_TRANSLATE_NOOP("Audio", "Official Internet radio station webpage")},
    {"WPUB", QT_TRANSLATE_NOOP("Audio", "Publishers official webpage")},
    {"WXXX", nullptr},
};

constexpr const char* kStandardOrder[] = {"TIT2", "TIT3", "TALB", "TCMP", "TCOM", "TCON", "TPE1",
                                          "TPE2", "TPE3", "TPE4", "TEXT", "TYER", "TPOS", "TRCK",
                                          "TSRC", "TIT1", "IPLS", "TDAT", "TIME", "TCOP", "POPM"};

constexpr const char* kVersion2Ids[][2] = {
    {"COM", "COMM"}, {"IPL", "IPLS"}, {"PIC", "APIC"}, {"POP", "POPM"}, {"TAL", "TALB"}, {"TCP", "TCMP"},
    {"TBP", "TBPM"}, {"TCM", "TCOM"}, {"TCO", "TCON"}, {"TCR", "TCOP"}, {"TDA", "TDAT"}, {"TDY", "TDLY"},
    {"TEN", "TENC"}, {"TFT", "TFLT"}, {"TIM", "TIME"}, {"TKE", "TKEY"}, {"TLA", "TLAN"}, {"TMT", "TMED"},
    {"TOA", "TOPE"}, {"TOF", "TOFN"}, {"TOL", "TOLY"}, {"TOR", "TORY"}, {"TOT", "TOAL"}, {"TP1", "TPE1"},
    {"TP2", "TPE2"}, {"TP3", "TPE3"}, {"TP4", "TPE4"}, {"TPA", "TPOS"}, {"TPB", "TPUB"}, {"TRC", "TSRC"},
    {"TRD", "TRDA"}, {"TRK", "TRCK"}, {"TSS", "TSSE"}, {"TT1", "TIT1"}, {"TT2", "TIT2"}, {"TT3", "TIT3"},
    {"TXT", "TEXT"}, {"TXX", "TXXX"}, {"TYE", "TYER"}, {"ULT", "USLT"}, {"WAF", "WOAF"}, {"WAR", "WOAR"},
    {"WAS", "WOAS"}, {"WCM", "WCOM"}, {"WCP", "WCOP"}, {"WPB", "WPUB"}, {"WXX", "WXXX"},
};

// The first use builds all tables; function statics make that safe on any thread.
struct TFrameTables
{
    TFrameTables()
    {
        for (const TFrameName& entry : kFrameNames) {
            names.insert(entry.id, entry.name ? QCoreApplication::translate("Audio", entry.name) : QString());
            editable.insert(entry.id);
        }
        editable.insert("USLT");
        editable.insert("APIC");
        for (int i = 0; i < int(std::size(kStandardOrder)); ++i) {
            order.append(kStandardOrder[i]);
            positions.insert(kStandardOrder[i], i);
        }
    }

    QMap<QByteArray, QString> names;
    QList<QByteArray> order;
    QHash<QByteArray, int> positions;
    QSet<QByteArray> editable;
};

const TFrameTables& Id3Tables()
{
    static const TFrameTables tables;
    return tables;
}

} // namespace

const QMap<QByteArray, QString>& Id3FrameNames()
{
    return Id3Tables().names;
}

const QList<QByteArray>& Id3StandardFrameOrder()
{
    return Id3Tables().order;
}

const QSet<QByteArray>& Id3EditableFrameIds()
{
    return Id3Tables().editable;
}

void InitId3FrameTables()
{
    Id3Tables();
}

QString Id3FrameName(const QByteArray& id)
{
    return Id3Tables().names.value(id);
}

QByteArray Id3v22FrameId(const QByteArray& id)
{
    static const QHash<QByteArray, QByteArray> table = [] {
        QHash<QByteArray, QByteArray> ids;
        for (const auto& entry : kVersion2Ids)
            ids.insert(entry[0], entry[1]);
        return ids;
    }();
    return table.value(id);
}

bool Id3FrameIdLess(const QByteArray& a, const QByteArray& b)
{
    const QHash<QByteArray, int>& positions = Id3Tables().positions;
    const auto ia = positions.constFind(a);
    const auto ib = positions.constFind(b);
    const bool hasA = ia != positions.constEnd();
    const bool hasB = ib != positions.constEnd();
    if (hasA && hasB)
        return *ia < *ib;
    if (hasA != hasB)
        return hasA;
    return a < b;
}
