#include "source/codecs/wma/wm_attributes.h"

#include <array>
#include <cstring>
#include <utility>

namespace {

// clang-format off
const std::array<TTagFieldRow, 62> kRows{{
    {"Title", "s", "Title"},
    {"WM/SubTitle", "s", "Subtitle"},
    {"WM/AlbumTitle", "s", "Album title"},
    {"WM/TrackNumber", "s", "Track number"},
    {"WM/AlbumArtist", "s", "Primary artist for the album"},
    {"Copyright", "s", "Copyright"},
    {"Author", "s", "Author"},
    {"WM/Composer", "s", "Composer"},
    {"WM/Conductor", "s", "Conductor"},
    {"-", "", ""},
    {"WM/Director", "s", "Director"},
    {"WM/Lyrics", "s", "Lyrics"},
    {"WM/Writer", "s", "Author of the lyrics"},
    {"WM/Producer", "s", "Producer"},
    {"WM/Publisher", "s", "Content publisher"},
    {"-", "", ""},
    {"Description", "s", "Description"},
    {"WM/Category", "s", "Category"},
    {"WM/Genre", "s", "Genre"},
    {"WM/GenreID", "s", "Genre (ID3v2 compliant)"},
    {"WM/Mood", "s", "Mood of the content"},
    {"WM/Period", "s", "Historical period"},
    {"-", "", ""},
    {"WM/PartOfSet", "s", "Part of the content (and total number of parts of the set)"},
    {"WM/DVDID", "s", "DVD ID"},
    {"WM/ISRC", "s", "ISRC"},
    {"-", "", ""},
    {"WM/BeatsPerMinute", "s", "Beats per minute"},
    {"WM/InitialKey", "s", "Initial Key"},
    {"WM/UniqueFileIdentifier", "s", "Unique file identifier for the content"},
    {"WM/PlaylistDelay", "s", "Play-list delay (milliseconds)"},
    {"-", "", ""},
    {"WM/OriginalAlbumTitle", "s", "Album on which the song first appeared"},
    {"WM/OriginalFilename", "s", "File from which the content was made"},
    {"WM/OriginalArtist", "s", "Artist who originally produced the content"},
    {"WM/OriginalLyricist", "s", "Person who wrote the original lyrics"},
    {"WM/OriginalReleaseYear", "s", "Year during which the content was first released"},
    {"-", "", ""},
    {"WM/AlbumCoverURL", "s", "URL of the album cover"},
    {"WM/AudioFileURL", "s", "URL with info about this file"},
    {"WM/AudioSourceURL", "s", "Web site related to the source media"},
    {"WM/AuthorURL", "s", "Author's Web site"},
    {"WM/PromotionURL", "s", "Web site for promotion"},
    {"-", "", ""},
    {"WM/ContentDistributor", "s", "Distributor"},
    {"WM/ContentGroupDescription", "s", "Media collection including this content"},
    {"-", "", ""},
    {"WM/Provider", "s", "Content provider"},
    {"WM/ProviderRating", "s", "Rating (according to the provider)"},
    {"WM/ProviderStyle", "s", "Style (according to the provider)"},
    {"WM/SubscriptionContentID", "s", "Subscription content identifier"},
    {"WM/ParentalRating", "s", "Parental rating"},
    {"-", "", ""},
    {"WM/RadioStationName", "s", "Radio station associated with the content"},
    {"WM/RadioStationOwner", "s", "Owner of the radio station associated with the content"},
    {"-", "", ""},
    {"WM/ModifiedBy", "s", "Modified by"},
    {"WM/EncodedBy", "s", "Encoder person/group"},
    {"WM/Year", "s", "The year the content was published"},
    {"WM/ToolName", "s", "Application used to create the file"},
    {"WM/ToolVersion", "s", "Version of the application used to create the file"},
    {"", "", ""},
}};
// clang-format on

constexpr std::pair<const char*, const char*> kWmGenericNames[] = {
    {"title", "Title"},          {"genre", "WM/Genre"},     {"songWriter", "Author"},
    {"artist", "WM/AlbumArtist"}, {"composer", "WM/Composer"}, {"message", "Description"},
    {"track", "WM/TrackNumber"}, {"album", "WM/AlbumTitle"}, {"ISRC", "WM/ISRC"},
};

// Attributes that FFmpeg's ASF muxer and demuxer carry under names of their own.
constexpr std::pair<const char*, const char*> kStorageNames[] = {
    {"Title", "title"},
    {"Author", "artist"},
    {"Copyright", "copyright"},
    {"Description", "comment"},
    {"WM/AlbumTitle", "album"},
    {"WM/AlbumArtist", "album_artist"},
    {"WM/Genre", "genre"},
    {"WM/TrackNumber", "track"},
    {"WM/Composer", "composer"},
    {"WM/Publisher", "publisher"},
    {"WM/EncodedBy", "encoded_by"},
    {"WM/Year", "date"},
    {"WM/PartOfSet", "disc"},
    {"WM/OriginalFilename", "filename"},
};

} // namespace

std::span<const TTagFieldRow> WmAttributeTable()
{
    return kRows;
}

QByteArray WmAttributeOfGenericName(const char* genericName)
{
    if (!genericName)
        return {};
    for (const auto& [generic, attribute] : kWmGenericNames) {
        if (std::strcmp(generic, genericName) == 0)
            return QByteArray(attribute);
    }
    return {};
}

QString WmAttributeStorageName(const QString& attribute)
{
    for (const auto& [name, stored] : kStorageNames) {
        if (attribute == QLatin1String(name))
            return QString::fromLatin1(stored);
    }
    return attribute;
}
