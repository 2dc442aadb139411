#include "foundation/settings/settings_values.h"

#include "foundation/paths/path.h"

#include <QtCore/QSettings>
#include <QtCore/QStringList>

namespace {

constexpr char kSkipSectionsKey[] = "skipSections";

QStringList SkipSectionTexts(const QList<TSkipSection>& sections)
{
    QStringList texts;
    texts.reserve(sections.size() * 2);
    for (const TSkipSection& section : sections) {
        texts.append(QString::number(section.first));
        texts.append(QString::number(section.second));
    }
    return texts;
}

} // namespace

QVariant SettingsValue(const QSettings* settings, const char* key, const QVariant& defaultValue)
{
    if (!settings)
        return QVariant();
    return settings->value(QString::fromUtf8(key), defaultValue);
}

void SetSettingsValue(QSettings* settings, const char* key, const QVariant& value)
{
    if (settings)
        settings->setValue(QString::fromUtf8(key), value);
}

QList<TSkipSection> ReadSkipSections(const QSettings* settings, const QList<TSkipSection>& defaults)
{
    const QVariant value = SettingsValue(settings, kSkipSectionsKey, QVariant());
    const QStringList texts = value.isNull() ? SkipSectionTexts(defaults) : value.toStringList();
    QList<TSkipSection> sections;
    for (qsizetype i = 0; i + 1 < texts.size(); i += 2)
        sections.append({texts[i].toLongLong(nullptr, 10), texts[i + 1].toLongLong(nullptr, 10)});
    return sections;
}

void WriteSkipSections(QSettings* settings, const QList<TSkipSection>& sections)
{
    SetSettingsValue(settings, kSkipSectionsKey, SkipSectionTexts(sections));
}

QVariant ReadIniValue(const QString& filePath, const QString& key, const QVariant& defaultValue)
{
    const QSettings ini(TPath(filePath).toSystemPath(), QSettings::IniFormat);
    return ini.value(key, defaultValue);
}
