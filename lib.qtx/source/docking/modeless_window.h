#pragma once

// TModelessWindow: a TMainWindow that lives as a free tool window beside the
// main window (the batch converter, the CD grabber). Each belongs to a
// tool-window factory, which makes the window on demand and keeps its
// record: how it was last shown, its inner state, orientation and look.
// The records of all factories are the settings group "zz_ToolWindows".
// The window can turn semi-transparent while inactive, keep its width or
// height when a geometry is restored, and offers its menus on a right
// click. Main thread only.

#include "lib.qtx/source/dialogs/settings/dialog_settings.h"
#include "lib.qtx/source/docking/main_window.h"
#include "lib.qtx/source/docking/main_window_inner_state.h"

#include <QtCore/QByteArray>
#include <QtCore/QList>
#include <QtCore/QPointer>
#include <QtCore/QRect>

#include <cstdint>
#include <functional>

class TModelessWindow;

// How a tool window was last shown, with its look. Stored as a section
// under the factory's name: "lay", "loc", "ndl", "ori", "atr", "hfr", "nes".
struct TToolWindowRecord
{
    // Location 1 is a modeless window of its own; 3 is never the last other
    // location; the other values are the factory's.
    static constexpr int32_t kOwnWindow = 1;
    static constexpr int32_t kNotAnOtherLocation = 3;

    TWindowInnerState layout;      // "lay": captured when the own window closes
    int32_t location = kOwnWindow; // "loc"
    int32_t lastOtherLocation = kOwnWindow; // "ndl"
    bool stayOnTop = false;        // given by the factory, not stored
    bool autoTransparency = false; // "atr"
    bool framelessTitle = false;   // "hfr"
    bool locationNotSet = true;    // "nes"
    int32_t orientation = 2;       // "ori"

    // Nothing for 0, nor with keep when a location is stored already.
    void setLocation(int32_t value, bool keep);

    void write(TArchiveSerializer& writer, const QByteArray& key) const;
    // False (the record unchanged) when the section is missing or a stored
    // field is damaged. A missing "nes" reads as true; every other missing
    // field keeps its value.
    [[nodiscard]] bool read(TArchiveDeserializer& reader, const QByteArray& key);

    bool operator==(const TToolWindowRecord&) const = default;
};

// A tool-window factory: its name, its record, its live window and whether
// that window was on top when it closed. Factories list themselves in the
// order they are made; the settings group reads and writes their records.
class TToolWindowFactory final : public IToolWindowRecordOwner
{
public:
    // create makes the window for the record (the factory keeps a weak
    // pointer to it).
    using TCreate = std::function<TModelessWindow*(TToolWindowRecord& record)>;

    TToolWindowFactory(const QByteArray& name, bool stayOnTop, TCreate create);
    ~TToolWindowFactory();
    TToolWindowFactory(const TToolWindowFactory&) = delete;
    TToolWindowFactory& operator=(const TToolWindowFactory&) = delete;

    const QByteArray& name() const { return m_name; }
    TToolWindowRecord& record() { return m_record; }
    const TToolWindowRecord& record() const { return m_record; }
    QWidget* window() const { return m_window; }
    bool rememberedStayOnTop() const { return m_rememberedStayOnTop; }
    void rememberStayOnTop(bool on) { m_rememberedStayOnTop = on; }

    // Sets the record's location, makes the window when it has none, and
    // shows it; the window or null.
    QWidget* show(int32_t location, bool keep);

    QByteArray toolWindowName() const override { return m_name; }
    void writeToolWindowRecord(TArchiveSerializer& writer) const override;
    bool readToolWindowRecord(TArchiveDeserializer& reader) override;

private:
    QByteArray m_name;
    TToolWindowRecord m_record;
    TCreate m_create;
    QPointer<QWidget> m_window;
    bool m_rememberedStayOnTop = false;
};

// The factories in the order they were made.
const QList<TToolWindowFactory*>& ToolWindowFactories();
TToolWindowFactory* FindToolWindowFactory(const QByteArray& name);

class TModelessWindow : public TMainWindow
{
    Q_OBJECT

public:
    // The window flags are extraFlags with Qt::Tool, plus Qt's
    // customize-window hint for a frameless title. The record is not owned
    // and may be null.
    TModelessWindow(QWidget* parent, Qt::WindowFlags extraFlags, TToolWindowRecord* record,
                    const QByteArray& registryName, int registryOption, const QString& title,
                    const QByteArray& windowName, const QByteArray& menuBarKey);
    ~TModelessWindow() override;

    TToolWindowRecord* record() const { return m_record; }
    Qt::WindowFlags extraWindowFlags() const { return m_extraFlags; }
    bool keepsWidth() const { return m_keepWidth; }
    void setKeepWidth(bool keep) { m_keepWidth = keep; }
    bool keepsHeight() const { return m_keepHeight; }
    void setKeepHeight(bool keep) { m_keepHeight = keep; }
    bool offersRightClickMenu() const { return m_rightClickMenu; }
    void setRightClickMenu(bool on) { m_rightClickMenu = on; }

    // --- virtual operations, in slot order ---
    virtual bool MayClose(QCloseEvent* event);
    // The frame geometry moved to (20, 50), its size kept.
    virtual QRect DefaultGeometry() const;
    virtual bool RemembersState() const { return true; }

    void WriteInnerStateExtras(TArchiveSerializer& writer, const QByteArray& sectionKey) const override;
    bool ReadInnerStateExtras(TArchiveDeserializer& reader, const QByteArray& sectionKey) override;

public slots:
    void _RestoreGeometry(const QByteArray& bytes);

protected:
    void closeEvent(QCloseEvent* event) override;
    void changeEvent(QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;

private:
    TToolWindowRecord* m_record;
    Qt::WindowFlags m_extraFlags;
    bool m_keepWidth = false;
    bool m_keepHeight = false;
    bool m_rightClickMenu = true;
};

// The opacity of an inactive tool window: (100 - the tool-window
// transparency of the general preferences, in per cent) / 100.
double ToolWindowInactiveOpacity();

// Closes every factory's live top-level window; with deleteWindows, one
// that does not delete itself on close is deleted too.
void CloseAllToolWindows(bool deleteWindows);
