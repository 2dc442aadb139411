#pragma once

// The ID3v1 tag: the 128-byte record of fixed text fields at the end of an
// MP3 file, kept in the metadata chunk list as the "id31" chunk. Texts are
// UTF-8 (read as Latin-1 when they are not valid UTF-8), zero-filled, with
// no terminator when full; a track number of ID3v1.1 in the comment is not
// interpreted.

#include <QtCore/QByteArray>
#include <QtCore/QList>
#include <QtCore/QMap>
#include <QtCore/QPair>
#include <QtCore/QString>

#include <cstdint>

#pragma pack(push, 1)
struct TId3v1Tag
{
    char tag[3]; // "TAG"
    char title[30];
    char artist[30];
    char album[30];
    char year[4];
    char comment[30];
    uint8_t genre; // index into Id3v1GenreNames; 255 = none
};
#pragma pack(pop)
static_assert(sizeof(TId3v1Tag) == 128);

inline constexpr uint8_t kId3v1NoGenre = 255;
inline constexpr int kId3v1GenreCount = 148;

// All zero, "TAG", genre 255; returns the block.
TId3v1Tag& InitId3v1Tag(TId3v1Tag& block);
// The first byte of every text field 0 and the genre 0 or 255.
bool IsId3v1TagEmpty(const TId3v1Tag& block);
// The first 128 bytes of data; false (block made empty) for less.
bool Id3v1TagFromBytes(const QByteArray& data, TId3v1Tag& block);
QByteArray Id3v1TagBytes(const TId3v1Tag& block);

// The bytes up to the first zero within the width, white space trimmed.
QByteArray ReadId3v1Bytes(const char* field, int width);
// ReadId3v1Bytes as UTF-8, or as Latin-1 when not valid UTF-8.
QString ReadId3v1Text(const char* field, int width);
// The field cleared, then the text's UTF-8 bytes up to the width (a
// character at the end may be cut).
void WriteId3v1Text(const QString& text, char* field, int width);

// "Blues" (0) to "SynthPop" (147); empty for 148 and above.
QString Id3v1GenreName(int genre);

// Appends the block (its first 128 bytes) as rich text: the heading, the
// five text fields and the genre, labels coloured, values escaped. values,
// when given, receives each field under its token ("@Id3v1_Title@").
// Nothing for an empty block or one shorter than 128 bytes.
void Id3v1ToRichText(const QByteArray& block, QString& text, QMap<QString, QString>* values = nullptr);

// The six variables of the tag (name, translated display name), in order.
QList<QPair<QString, QString>> Id3v1VariableList();
