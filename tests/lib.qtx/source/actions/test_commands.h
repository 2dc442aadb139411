#pragma once

// The commands and the window of the action tests: a small descriptor table
// of its own (keys "ActT…", never in the program's tables) and a window
// whose handler slots count their runs and answer updates as told.

#include "lib.qtx/source/actions/action_informer.h"
#include "lib.qtx/source/actions/action_registry.h"

#include <QtCore/QHash>
#include <QtCore/QSet>
#include <QtWidgets/QWidget>

#include <memory>
#include <stdexcept>

class TAutoSetting;

// Registered once per program, with the program's own tables.
void RegisterTestCommands();
// The registered settings group of that name, or null.
TAutoSetting* FindSettingGroup(const char* name);

// What a handler answers during an update.
struct TAnswer
{
    bool enabled = true;
    uint8_t checked = 255;
    QString text;
};

class TTestWindow : public QWidget
{
    Q_OBJECT

public:
    explicit TTestWindow(QWidget* parent = nullptr);
    ~TTestWindow() override;

    TActionRegistry* registry() const { return m_registry.get(); }
    // Runs of each command (not updates).
    int runs(const QByteArray& key) const { return m_runs.value(key); }
    QHash<QByteArray, TAnswer> answers;
    QList<bool> states;           // the checked states _ActTState received
    QList<bool> repeatedFlags;    // isRepeated() seen by _ActTPlain
    QList<QVariant> forwardedData;
    QList<bool> byShortcut;       // triggeredByShortcut() seen by _ActTPlain
    std::function<QObject*(TAction*, const QVariant&)> forwardTarget;
    bool toggleState = false;     // what _ActTForwardCheck toggles and reports

public slots:
    void _ActTPlain();
    void _ActTCheck();
    void _ActTState(bool checked);
    void _ActTSilent();
    void _ActTThrow();
    void _ActTLater();
    void _ActTNow();
    void _ActTQueued();
    void _ActTDoc();
    void _ActTKeyA();
    void _ActTKeyB();
    void _ActTPreset();
    void _ActTForward(const TActionRegistry* registry);
    void _ActTForward(const TActionRegistry* registry, QVariant data);
    void _ActTForward2(const TActionRegistry* registry);
    void _ActTForwardCheck(const TActionRegistry* registry);
    void _ForwardAction();
    void _ForwardActionSimple();

private:
    // The shared body: counts the run when the report says so.
    void handle(const QByteArray& key);

    std::unique_ptr<TActionRegistry> m_registry;
    QHash<QByteArray, int> m_runs;
};

// An informer that reports some contexts as unavailable and puts the base
// rules back when it ends.
class TTestInformer : public TActionInformer
{
public:
    TTestInformer();
    ~TTestInformer() override;

    bool isContextAvailable(uint32_t context) const override { return !unavailable.contains(context); }
    QString exclusiveGroupTitle(const QByteArray&, const char**) const override { return {}; }
    bool categoryName(uint32_t category, int number, QByteArray& name) const override
    {
        return BaseCategoryName(category, number, name);
    }
    QString categoryTitle(uint32_t category, int number) const override
    {
        return BaseCategoryTitle(category, number);
    }
    Qt::ShortcutContext shortcutContext(uint32_t context) const override { return DefaultShortcutContext(context); }
    int commandBarStyle(uint32_t category, int, const QByteArray&, bool*) const override
    {
        return BaseCommandBarStyle(category);
    }

    QSet<uint32_t> unavailable;
};
