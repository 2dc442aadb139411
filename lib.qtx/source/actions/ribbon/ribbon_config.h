#pragma once

// The ribbon's stored section settings ("RibbonConfig" in the window
// configuration folder) and its settings group "Ribbon".

#include <QtCore/QByteArray>
#include <QtCore/QString>

#include <functional>
#include <map>
#include <memory>
#include <vector>

class TArchiveDeserializer;
class TArchiveSerializer;

// Where the quick-access bar stands.
enum class EQuickAccessBarPosition : int {
    TopRight = 0,
    BottomLeft = 1,
    TopLeft = 2,
};

// The writers of the sections of "RibbonConfig", by section key; writers
// under one key keep their registration order.
class TRibbonConfigWriters
{
public:
    using TWriter = std::function<void(TArchiveSerializer& writer)>;

    void registerWriter(const QByteArray& key, TWriter writer);
    bool isEmpty() const { return writers.empty(); }
    bool hasWriter(const QByteArray& key) const { return writers.count(key) != 0; }

    // The whole archive: one section per key, in key order.
    QByteArray archiveBytes() const;
    // Writes the file when the section key has writers and the bytes differ
    // from the last ones written; true when the file was written.
    bool save(const QByteArray& sectionKey, const QString& path);
    bool save(const QByteArray& sectionKey);

private:
    std::map<QByteArray, std::vector<TWriter>> writers;
    QByteArray lastSavedConfig;
};

// The path of "RibbonConfig".
QString RibbonConfigPath();
// A reader of "RibbonConfig" when the file exists and is a "RibbonConfig"
// archive; otherwise an empty reader. A damaged file is ignored.
std::unique_ptr<TArchiveDeserializer> openRibbonConfig(const QString& path);
std::unique_ptr<TArchiveDeserializer> openRibbonConfig();

// Links the settings groups "Ribbon" and "QuickAccessBar" into the program
// so that they register before the settings load; call once at start.
void EnsureRibbonSettingGroups();

// Settings group "Ribbon": "qap" the quick-access bar's position, "aht"
// whether unused ribbon tabs are hidden.
int RibbonQuickAccessPosition();
void SetRibbonQuickAccessPosition(int position);
bool RibbonHidesUnusedTabs();
void SetRibbonHidesUnusedTabs(bool hide);
