#include "source/metadata/id3/id3v1_tag.h"

#include "source/metadata/chunks/chunk_list.h"
#include "source/metadata/chunks/info_list.h"
#include "source/metadata/display/html_text.h"

#include <QtCore/QCoreApplication>

#include <algorithm>
#include <cstring>

namespace {

// The ID3v1 genres with the Winamp extensions, in their published order.
constexpr const char* kGenreNames[kId3v1GenreCount] = {
    "Blues", "Classic Rock", "Country", "Dance", "Disco", "Funk", "Grunge", "Hip-Hop", "Jazz", "Metal",
    "New Age", "Oldies", "Other", "Pop", "R&B", "Rap", "Reggae", "Rock", "Techno", "Industrial",
    "Alternative", "Ska", "Death Metal", "Pranks", "Soundtrack", "Euro-Techno", "Ambient", "Trip-Hop", "Vocal",
    "Jazz+Funk", "Fusion", "Trance", "Classical", "Instrumental", "Acid", "House", "Game", "Sound Clip",
    "Gospel", "Noise", "AlternRock", "Bass", "Soul", "Punk", "Space", "Meditative", "Instrumental Pop",
    "Instrumental Rock", "Ethnic", "Gothic", "Darkwave", "Techno-Industrial", "Electronic", "Pop-Folk",
    "Eurodance", "Dream", "Southern Rock", "Comedy", "Cult", "Gangsta", "Top 40", "Christian Rap", "Pop/Funk",
    "Jungle", "Native American", "Cabaret", "New Wave", "Psychadelic", "Rave", "Showtunes", "Trailer", "Lo-Fi",
    "Tribal", "Acid Punk", "Acid Jazz", "Polka", "Retro", "Musical", "Rock & Roll", "Hard Rock", "Folk",
    "Folk-Rock", "National Folk", "Swing", "Fast Fusion", "Bebob", "Latin", "Revival", "Celtic", "Bluegrass",
    "Avantgarde", "Gothic Rock", "Progressive Rock", "Psychedelic Rock", "Symphonic Rock", "Slow Rock",
    "Big Band", "Chorus", "Easy Listening", "Acoustic", "Humour", "Speech", "Chanson", "Opera",
    "Chamber Music", "Sonata", "Symphony", "Booty Bass", "Primus", "Porn Groove", "Satire", "Slow Jam",
    "Club", "Tango", "Samba", "Folklore", "Ballad", "Power Ballad", "Rhythmic Soul", "Freestyle", "Duet",
    "Punk Rock", "Drum Solo", "A capella", "Euro-House", "Dance Hall", "Goa", "Drum & Bass", "Club-House",
    "Hardcore", "Terror", "Indie", "BritPop", "Afro-Punk", "Polsk Punk", "Beat", "Christian Gangsta Rap",
    "Heavy Metal", "Black Metal", "Crossover", "Contemporary Christian", "Christian Rock", "Merengue", "Salsa",
    "Thrash Metal", "Anime", "JPop", "SynthPop",
};

struct TTextField
{
    const char* key; // English label, also the variable key
    size_t offset;
    int width;
};

// In the order they are shown.
constexpr TTextField kShownFields[] = {
    {QT_TRANSLATE_NOOP("Audio", "Title"), offsetof(TId3v1Tag, title), 30},
    {QT_TRANSLATE_NOOP("Audio", "Album"), offsetof(TId3v1Tag, album), 30},
    {QT_TRANSLATE_NOOP("Audio", "Artist"), offsetof(TId3v1Tag, artist), 30},
    {QT_TRANSLATE_NOOP("Audio", "Year"), offsetof(TId3v1Tag, year), 4},
    {QT_TRANSLATE_NOOP("Audio", "Comment"), offsetof(TId3v1Tag, comment), 30},
};

QString Token(const char* key)
{
    return QStringLiteral("@Id3v1_%1@").arg(QLatin1String(key));
}

} // namespace

TId3v1Tag& InitId3v1Tag(TId3v1Tag& block)
{
    std::memset(&block, 0, sizeof(block));
    std::memcpy(block.tag, "TAG", 3);
    block.genre = kId3v1NoGenre;
    return block;
}

bool IsId3v1TagEmpty(const TId3v1Tag& block)
{
    return block.title[0] == 0 && block.artist[0] == 0 && block.album[0] == 0 && block.year[0] == 0
        && block.comment[0] == 0 && (block.genre == 0 || block.genre == kId3v1NoGenre);
}

bool Id3v1TagFromBytes(const QByteArray& data, TId3v1Tag& block)
{
    if (data.size() < qsizetype(sizeof(TId3v1Tag))) {
        InitId3v1Tag(block);
        return false;
    }
    std::memcpy(&block, data.constData(), sizeof(block));
    return true;
}

QByteArray Id3v1TagBytes(const TId3v1Tag& block)
{
    return QByteArray(reinterpret_cast<const char*>(&block), qsizetype(sizeof(block)));
}

QByteArray ReadId3v1Bytes(const char* field, int width)
{
    return QByteArray(field, qsizetype(strnlen(field, size_t(std::max(width, 0))))).trimmed();
}

QString ReadId3v1Text(const char* field, int width)
{
    const QByteArray bytes = ReadId3v1Bytes(field, width);
    // Older taggers wrote the local code page; only valid UTF-8 is taken as such.
    return IsValidUtf8Text(bytes.constData(), bytes.size()) ? QString::fromUtf8(bytes) : QString::fromLatin1(bytes);
}

void WriteId3v1Text(const QString& text, char* field, int width)
{
    WriteFixedText(text, field, width);
}

QString Id3v1GenreName(int genre)
{
    return genre >= 0 && genre < kId3v1GenreCount ? QString::fromLatin1(kGenreNames[genre]) : QString();
}

void Id3v1ToRichText(const QByteArray& block, QString& text, QMap<QString, QString>* values)
{
    TId3v1Tag tag;
    if (!Id3v1TagFromBytes(block, tag) || IsId3v1TagEmpty(tag))
        return;
    const char* bytes = reinterpret_cast<const char*>(&tag);
    text += MetaDataHtml::Bold(QStringLiteral("ID3v1")) + QLatin1String(MetaDataHtml::kBreak);
    for (const TTextField& field : kShownFields) {
        const QString value = ReadId3v1Text(bytes + field.offset, field.width);
        text += MetaDataHtml::Row(QCoreApplication::translate("Audio", field.key), value);
        if (values)
            values->insert(Token(field.key), value);
    }
    if (tag.genre < kId3v1GenreCount) {
        const QString genre = Id3v1GenreName(tag.genre);
        text += MetaDataHtml::Label(QCoreApplication::translate("Audio", "Genre"))
            + QLatin1String(MetaDataHtml::kLabelSeparator) + MetaDataHtml::Escape(genre);
        if (values)
            values->insert(Token("Genre"), genre);
    }
    text += QLatin1String(MetaDataHtml::kBreak);
}

QList<QPair<QString, QString>> Id3v1VariableList()
{
    static const char* const kKeys[] = {QT_TRANSLATE_NOOP("Audio", "Title"),   QT_TRANSLATE_NOOP("Audio", "Album"),
                                        QT_TRANSLATE_NOOP("Audio", "Artist"),  QT_TRANSLATE_NOOP("Audio", "Year"),
                                        QT_TRANSLATE_NOOP("Audio", "Comment"), QT_TRANSLATE_NOOP("Audio", "Genre")};
    QList<QPair<QString, QString>> variables;
    for (const char* key : kKeys)
        variables.append({QStringLiteral("Id3v1_") + QLatin1String(key), QCoreApplication::translate("Audio", key)});
    return variables;
}
