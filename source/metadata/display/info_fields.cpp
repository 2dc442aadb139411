#include "source/metadata/display/info_fields.h"

#include "source/metadata/chunks/info_list.h"

#include <QtCore/QCoreApplication>

namespace {

struct TInfoField
{
    const char* id;
    const char* label;
    const char* description;
};

// In display order, the order of KnownInfoIds.
constexpr TInfoField kInfoFields[] = {
    {"INAM", QT_TRANSLATE_NOOP("TRiffMetaDataDialog", "Name"),
     QT_TRANSLATE_NOOP("TRiffMetaDataDialog", "Stores the title of the project.")},
    {"ISBJ", QT_TRANSLATE_NOOP("TRiffMetaDataDialog", "Subject"),
     QT_TRANSLATE_NOOP("TRiffMetaDataDialog", "Describes the contents of the file.")},
    {"IENG", QT_TRANSLATE_NOOP("TRiffMetaDataDialog", "Engineer"),
     QT_TRANSLATE_NOOP("TRiffMetaDataDialog", "Stores the name of the engineer who worked on the file. If multiple "
                                              "engineers were involved, separate their names by a semicolon and a "
                                              "space.")},
    {"IMUS", QT_TRANSLATE_NOOP("TRiffMetaDataDialog", "Composer"), QT_TRANSLATE_NOOP("TRiffMetaDataDialog", "Composer")},
    {"IWRI", QT_TRANSLATE_NOOP("TRiffMetaDataDialog", "Writer"), QT_TRANSLATE_NOOP("TRiffMetaDataDialog", "Writer")},
    {"ICOP", QT_TRANSLATE_NOOP("TRiffMetaDataDialog", "Copyright"),
     QT_TRANSLATE_NOOP("TRiffMetaDataDialog", "Stores the copyright information for the file.")},
    {"IGNR", QT_TRANSLATE_NOOP("TRiffMetaDataDialog", "Genre"),
     QT_TRANSLATE_NOOP("TRiffMetaDataDialog", "Describes the genre, such as Blues, Classical, etc.")},
    {"IART", QT_TRANSLATE_NOOP("TRiffMetaDataDialog", "Artist"),
     QT_TRANSLATE_NOOP("TRiffMetaDataDialog", "Lists the artist of the original subject of the file.")},
    {"IKEY", QT_TRANSLATE_NOOP("TRiffMetaDataDialog", "Keywords"),
     QT_TRANSLATE_NOOP("TRiffMetaDataDialog", "Provides a list of keywords that refer to the file or subject of the "
                                              "file. Separate multiple keywords with a semicolon and a space.")},
    {"ISFT", QT_TRANSLATE_NOOP("TRiffMetaDataDialog", "Originator software"),
     QT_TRANSLATE_NOOP("TRiffMetaDataDialog", "Identifies the name of the software that was used to create the "
                                              "file, such as \"$APP_NAME$\".")},
    {"ICRD", QT_TRANSLATE_NOOP("TRiffMetaDataDialog", "Date"),
     QT_TRANSLATE_NOOP("TRiffMetaDataDialog", "Specifies the date the subject of the file was created.")},
    {"ISRF", QT_TRANSLATE_NOOP("TRiffMetaDataDialog", "Original media"),
     QT_TRANSLATE_NOOP("TRiffMetaDataDialog", "Identifies the original form of the material that was digitized, "
                                              "e.g. CD.")},
    {"ITCH", QT_TRANSLATE_NOOP("TRiffMetaDataDialog", "Technician"),
     QT_TRANSLATE_NOOP("TRiffMetaDataDialog", "Identifies the technician who digitized the file.")},
    {"ICMT", QT_TRANSLATE_NOOP("TRiffMetaDataDialog", "Comments"),
     QT_TRANSLATE_NOOP("TRiffMetaDataDialog", "Allows you to add a comment.")},
    {"IARL", QT_TRANSLATE_NOOP("TRiffMetaDataDialog", "Archival location"),
     QT_TRANSLATE_NOOP("TRiffMetaDataDialog", "Indicates where the subject of the file is archived.")},
    {"ITRK", QT_TRANSLATE_NOOP("TRiffMetaDataDialog", "Track Number"),
     QT_TRANSLATE_NOOP("TRiffMetaDataDialog", "Track index in the album.")},
    {"TRCK", QT_TRANSLATE_NOOP("TRiffMetaDataDialog", "Track Number"),
     QT_TRANSLATE_NOOP("TRiffMetaDataDialog", "Track index in the album.")},
    {"IFRM", QT_TRANSLATE_NOOP("TRiffMetaDataDialog", "Track Total"),
     QT_TRANSLATE_NOOP("TRiffMetaDataDialog", "Total number of parts in the current track.")},
    {"ICMS", QT_TRANSLATE_NOOP("TRiffMetaDataDialog", "Commissioned"),
     QT_TRANSLATE_NOOP("TRiffMetaDataDialog", "Lists the name of the person or organization that commissioned the "
                                              "subject of the file.")},
    {"ICRP", QT_TRANSLATE_NOOP("TRiffMetaDataDialog", "Cropped"),
     QT_TRANSLATE_NOOP("TRiffMetaDataDialog", "Indicates whether a file has been cropped and in which way.")},
    {"IPRD", QT_TRANSLATE_NOOP("TRiffMetaDataDialog", "Product"),
     QT_TRANSLATE_NOOP("TRiffMetaDataDialog", "Specifies the product that the file was intended for.")},
    {"ISRC", QT_TRANSLATE_NOOP("TRiffMetaDataDialog", "Source"),
     QT_TRANSLATE_NOOP("TRiffMetaDataDialog", "Identifies the name of the person or organization who supplied the "
                                              "original subject of the file.")},
    {"IMED", QT_TRANSLATE_NOOP("TRiffMetaDataDialog", "Dimension"),
     QT_TRANSLATE_NOOP("TRiffMetaDataDialog", "Describes the original media of the file (e.g. \"media "
                                              "presentation\", \"album\").")},
};

struct TNamePair
{
    const char* variable;
    const char* display;
};

constexpr TNamePair kBwfVariables[] = {
    {"Bwf_Description", QT_TRANSLATE_NOOP("QFile", "Description")},
    {"Bwf_Originator", QT_TRANSLATE_NOOP("QFile", "Originator")},
    {"Bwf_USID", QT_TRANSLATE_NOOP("QFile", "Originator Reference (USID)")},
    {"Bwf_UMID", nullptr},
    {"Bwf_DateTime", QT_TRANSLATE_NOOP("QFile", "Origination Date / Time")},
    {"Bwf_TimeRef", QT_TRANSLATE_NOOP("QFile", "Time Reference")},
    {"Bwf_CodingHistory", QT_TRANSLATE_NOOP("QFile", "Coding History")},
    {"Bwf_Loudness", QT_TRANSLATE_NOOP("QFile", "Loudness")},
    {"Bwf_LRA", QT_TRANSLATE_NOOP("QFile", "Loudness Range")},
    {"Bwf_MaxShortLoudness", QT_TRANSLATE_NOOP("QFile", "Maximum Short-Term Loudness")},
    {"Bwf_MaxMomentLoudness", QT_TRANSLATE_NOOP("QFile", "Maximum Momentary Loudness")},
    {"Bwf_MaxTruePeak", QT_TRANSLATE_NOOP("QFile", "Maximum True Peak")},
};

constexpr TNamePair kCartVariables[] = {
    {"Cart_Title", QT_TRANSLATE_NOOP("QFile", "Title")},
    {"Cart_Artist", QT_TRANSLATE_NOOP("QFile", "Artist")},
    {"Cart_CutId", QT_TRANSLATE_NOOP("QFile", "Cut ID")},
    {"Cart_ClientId", QT_TRANSLATE_NOOP("QFile", "Client ID")},
    {"Cart_Category", QT_TRANSLATE_NOOP("QFile", "Category")},
    {"Cart_Classification", QT_TRANSLATE_NOOP("QFile", "Classification")},
    {"Cart_OutCue", QT_TRANSLATE_NOOP("QFile", "Out cue")},
    {"Cart_StartDate", QT_TRANSLATE_NOOP("QFile", "Start date")},
    {"Cart_StartTime", QT_TRANSLATE_NOOP("QFile", "Start time")},
    {"Cart_EndDate", QT_TRANSLATE_NOOP("QFile", "End date")},
    {"Cart_EndTime", QT_TRANSLATE_NOOP("QFile", "End time")},
    {"Cart_AppId", QT_TRANSLATE_NOOP("QFile", "Application ID")},
    {"Cart_AppVer", QT_TRANSLATE_NOOP("QFile", "Application version")},
    {"Cart_FreeText", QT_TRANSLATE_NOOP("QFile", "Free text")},
    {"Cart_URL", QT_TRANSLATE_NOOP("QFile", "URL")},
    {"Cart_Comment", QT_TRANSLATE_NOOP("QFile", "Comment")},
};

// Translated once, when first used; function statics make that safe on any thread.
struct TInfoTables
{
    TInfoTables()
    {
        for (int i = 0; i < int(std::size(kInfoFields)); ++i) {
            const TInfoField& field = kInfoFields[i];
            indexes.insert(field.id, i);
            labels.insert(field.id, QCoreApplication::translate("TRiffMetaDataDialog", field.label));
            descriptions.insert(field.id, QCoreApplication::translate("TRiffMetaDataDialog", field.description));
        }
    }

    QHash<QByteArray, int> indexes;
    QHash<QByteArray, QString> labels;
    QHash<QByteArray, QString> descriptions;
};

const TInfoTables& InfoTables()
{
    static const TInfoTables tables;
    return tables;
}

template<size_t N>
TVariableNames Names(const TNamePair (&pairs)[N], const char* context)
{
    TVariableNames names;
    names.reserve(qsizetype(N));
    for (const TNamePair& pair : pairs)
        names.append({QLatin1String(pair.variable),
                      pair.display ? QCoreApplication::translate(context, pair.display) : QStringLiteral("UMID")});
    return names;
}

} // namespace

QList<QByteArray> InfoFieldOrder()
{
    return KnownInfoIds();
}

const QHash<QByteArray, int>& InfoFieldIndexMap()
{
    return InfoTables().indexes;
}

QString InfoFieldLabel(const QByteArray& id)
{
    return InfoTables().labels.value(id);
}

QString InfoFieldDescription(const QByteArray& id)
{
    return InfoTables().descriptions.value(id);
}

TVariableNames RiffInfoVariableList()
{
    TVariableNames names;
    for (const QByteArray& id : KnownInfoIds())
        names.append({QString::fromUtf8("Riff_Info_" + id), InfoFieldLabel(id)});
    return names;
}

TVariableNames BwfVariableList()
{
    return Names(kBwfVariables, "QFile");
}

TVariableNames CartVariableList()
{
    return Names(kCartVariables, "QFile");
}

TVariableNames ExtraVariableList()
{
    return {{QStringLiteral("Extra_MD5"), QStringLiteral("MD5")}};
}
