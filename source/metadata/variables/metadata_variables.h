#pragma once

// Text variables in metadata templates: every INFO text of a chunk list goes
// through the expansion step (MetaDataHooks().expandVariables, none: texts
// stay), and the CD-Text of an imported track becomes variables ("%Title%")
// while the CD import template is merged into a format preset.

#include "source/metadata/variables/text_variable.h"

#include <QtCore/QByteArray>
#include <QtCore/QList>
#include <QtCore/QMap>
#include <QtCore/QString>

struct TFormatPresetMetaData;

// The list with its INFO texts expanded; an empty list, one without INFO
// and one the step does not change come back as they are. An invalid list
// comes back unchanged with a one-time warning in "Log.NoGoZone".
QByteArray ReplaceVariablesInMetaData(const QByteArray& list, const QList<TTextVariable>& operationVariables = {});

// Appends the variable of one CD-Text field: kind 0, the variable text as
// its code, the field's text (empty when absent) as its value.
void AddCdTextVariable(const QMap<QByteArray, QString>& cdText, QList<TTextVariable>& variables,
                       const QByteArray& key, const QString& variableText);
// The eleven CD-Text variables in their order.
QList<TTextVariable> CdTextVariables(const QMap<QByteArray, QString>& cdText);
// Merges the CD import template (MetaDataHooks().loadCdImportTemplate)
// into the preset's chunk list and expands its INFO texts with the track's
// CD-Text. Nothing without a template or without a title.
void ApplyCdTextToMetaData(TFormatPresetMetaData& preset, const QMap<QByteArray, QString>& cdText);
