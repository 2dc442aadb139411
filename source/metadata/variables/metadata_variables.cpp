#include "source/metadata/variables/metadata_variables.h"

#include "source/metadata/chunks/chunk_list.h"
#include "source/metadata/chunks/info_list.h"
#include "source/metadata/merge/merge_chunk_lists.h"
#include "source/metadata/metadata_hooks.h"
#include "source/metadata/save/format_preset_metadata.h"

#include <atomic>

namespace {

std::atomic<bool> invalidVariableListWarned{false};

struct TCdTextField
{
    const char* key;
    const char* variable;
};

constexpr TCdTextField kCdTextFields[] = {
    {"title", "%Title%"},       {"genre", "%Genre%"},       {"artist", "%Artist%"},
    {"performer", "%Performer%"}, {"songWriter", "%SongWriter%"}, {"composer", "%Composer%"},
    {"arranger", "%Arranger%"}, {"message", "%Message%"},   {"track", "%Track%"},
    {"album", "%Album%"},       {"ISRC", "%ISRC%"},
};

} // namespace

QByteArray ReplaceVariablesInMetaData(const QByteArray& list, const QList<TTextVariable>& operationVariables)
{
    if (list.isEmpty())
        return list;
    if (!IsChunkList(list)) {
        WarnNoGoZoneOnce(invalidVariableListWarned, "ReplaceVariablesInMetaData", 596);
        return list;
    }
    const auto expand = MetaDataHooks().expandVariables;
    if (!expand)
        return list;
    const QByteArray infoData = FindChunk(list, "LIST", "INFO");
    if (infoData.isEmpty())
        return list;
    TInfoMap info;
    ParseInfoList(info, infoData);
    bool changed = false;
    for (auto it = info.begin(); it != info.end(); ++it) {
        QString text = QString::fromUtf8(it.value());
        if (expand(text, operationVariables)) {
            it.value() = text.toUtf8();
            changed = true;
        }
    }
    if (!changed)
        return list;
    QByteArray result = list;
    SetChunk(MakeInfoList(info), result, "LIST", "INFO");
    return result;
}

void AddCdTextVariable(const QMap<QByteArray, QString>& cdText, QList<TTextVariable>& variables,
                       const QByteArray& key, const QString& variableText)
{
    variables.append(TTextVariable(0, 0, variableText, {}, {}, cdText.value(key), 0));
}

QList<TTextVariable> CdTextVariables(const QMap<QByteArray, QString>& cdText)
{
    QList<TTextVariable> variables;
    variables.reserve(qsizetype(std::size(kCdTextFields)));
    for (const TCdTextField& field : kCdTextFields)
        AddCdTextVariable(cdText, variables, field.key, QLatin1String(field.variable));
    return variables;
}

void ApplyCdTextToMetaData(TFormatPresetMetaData& preset, const QMap<QByteArray, QString>& cdText)
{
    const auto load = MetaDataHooks().loadCdImportTemplate;
    if (!load)
        return;
    const std::optional<QByteArray> templateList = load();
    if (!templateList)
        return;
    if (cdText.value("title").isEmpty())
        return;
    const QList<TTextVariable> variables = CdTextVariables(cdText);
    preset.chunkList = MergeChunkLists(preset.chunkList, *templateList);
    preset.chunkList = ReplaceVariablesInMetaData(preset.chunkList, variables);
}
