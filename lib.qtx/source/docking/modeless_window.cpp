#include "lib.qtx/source/docking/modeless_window.h"

#include "foundation/archives/archive_deserializer.h"
#include "foundation/archives/archive_serializer.h"
#include "foundation/events/event_loop.h"
#include "lib.qtx/source/application/top_level_windows.h"
#include "lib.qtx/source/docking/panel_frame_hooks.h"

#include <QtCore/QEvent>
#include <QtGui/QMouseEvent>
#include <QtWidgets/QMenu>
#include <QtWidgets/QMenuBar>
#include <QtWidgets/QPlainTextEdit>
#include <QtWidgets/QTextBrowser>

#include <algorithm>

namespace {

QList<TToolWindowFactory*>& ModelessFactoryList()
{
    static QList<TToolWindowFactory*> factories;
    return factories;
}

// A binary archive stores ints in 4 bytes and flags in 1; a value of any
// other size is damage. Text values (an archive from XML) have no fixed size.
bool ModelessFieldsIntact(TArchiveDeserializer& reader)
{
    if (reader.hasTextValues())
        return true;
    const auto intact = [&reader](const char* key, qint32 size) {
        return !reader.hasKey(TArchiveKey(key)) || reader.valueSize(TArchiveKey(key)) == size;
    };
    return intact("loc", 4) && intact("ndl", 4) && intact("ori", 4) && intact("atr", 1) && intact("hfr", 1)
        && intact("nes", 1);
}

// Whether a right click on the widget belongs to the widget's own menu.
bool ModelessHasOwnMenu(const QWidget* widget)
{
    if (!widget)
        return false;
    const Qt::ContextMenuPolicy policy = widget->contextMenuPolicy();
    if (policy == Qt::ActionsContextMenu || policy == Qt::CustomContextMenu)
        return true;
    const QWidget* parent = widget->parentWidget();
    for (const QWidget* candidate : {widget, parent}) {
        if (qobject_cast<const QPlainTextEdit*>(candidate) || qobject_cast<const QTextBrowser*>(candidate))
            return true;
    }
    return false;
}

} // namespace

// --- record ---

void TToolWindowRecord::setLocation(int32_t value, bool keep)
{
    if (value == 0 || (keep && !locationNotSet))
        return;
    location = value;
    locationNotSet = false;
    if (value != kNotAnOtherLocation)
        lastOtherLocation = value;
}

void TToolWindowRecord::write(TArchiveSerializer& writer, const QByteArray& key) const
{
    const TArchiveWriteSection section(writer, TArchiveKey(key));
    layout.write(writer, "lay");
    writer.writeInt(location, TArchiveKey("loc"));
    writer.writeInt(lastOtherLocation, TArchiveKey("ndl"));
    writer.writeInt(orientation, TArchiveKey("ori"));
    writer.writeBool(autoTransparency, TArchiveKey("atr"));
    writer.writeBool(framelessTitle, TArchiveKey("hfr"));
    writer.writeBool(locationNotSet, TArchiveKey("nes"));
}

bool TToolWindowRecord::read(TArchiveDeserializer& reader, const QByteArray& key)
{
    const TArchiveReadSection section(reader, TArchiveKey(key));
    if (!section.exists() || !ModelessFieldsIntact(reader))
        return false;
    // A "lay" that is not a section is damage too.
    TToolWindowRecord stored = *this;
    if (!stored.layout.read(reader, "lay") && reader.hasKey(TArchiveKey("lay")))
        return false;
    stored.location = reader.readInt(location, TArchiveKey("loc"));
    stored.lastOtherLocation = reader.readInt(lastOtherLocation, TArchiveKey("ndl"));
    stored.orientation = reader.readInt(orientation, TArchiveKey("ori"));
    stored.autoTransparency = reader.readBool(autoTransparency, TArchiveKey("atr"));
    stored.framelessTitle = reader.readBool(framelessTitle, TArchiveKey("hfr"));
    stored.locationNotSet = reader.readBool(true, TArchiveKey("nes"));
    *this = stored;
    return true;
}

// --- factories ---

TToolWindowFactory::TToolWindowFactory(const QByteArray& name, bool stayOnTop, TCreate create)
    : m_name(name)
    , m_create(std::move(create))
{
    m_record.stayOnTop = stayOnTop;
    ModelessFactoryList().append(this);
    RegisterToolWindowRecordOwner(this);
}

TToolWindowFactory::~TToolWindowFactory()
{
    UnregisterToolWindowRecordOwner(this);
    ModelessFactoryList().removeAll(this);
}

QWidget* TToolWindowFactory::show(int32_t location, bool keep)
{
    m_record.setLocation(location, keep);
    if (!m_window && m_create)
        m_window = m_create(m_record);
    if (m_window)
        BringToFront(m_window, true);
    return m_window;
}

void TToolWindowFactory::writeToolWindowRecord(TArchiveSerializer& writer) const
{
    m_record.write(writer, m_name);
}

bool TToolWindowFactory::readToolWindowRecord(TArchiveDeserializer& reader)
{
    // Nothing stored is no refusal.
    return !reader.hasKey(TArchiveKey(m_name)) || m_record.read(reader, m_name);
}

const QList<TToolWindowFactory*>& ToolWindowFactories()
{
    return ModelessFactoryList();
}

TToolWindowFactory* FindToolWindowFactory(const QByteArray& name)
{
    const QList<TToolWindowFactory*>& factories = ModelessFactoryList();
    const auto it = std::find_if(factories.cbegin(), factories.cend(),
                                 [&name](const TToolWindowFactory* factory) { return factory->name() == name; });
    return it == factories.cend() ? nullptr : *it;
}

// --- window ---

double ToolWindowInactiveOpacity()
{
    const auto& transparency = PanelFrameHooks().toolWindowTransparency;
    const int percent = transparency ? transparency() : 10;
    return (100 - percent) * 0.01;
}

TModelessWindow::TModelessWindow(QWidget* parent, Qt::WindowFlags extraFlags, TToolWindowRecord* record,
                                 const QByteArray& registryName, int registryOption, const QString& title,
                                 const QByteArray& windowName, const QByteArray& menuBarKey)
    : TMainWindow(parent, registryName, registryOption,
                  extraFlags | Qt::Tool
                      | (record && record->framelessTitle ? Qt::CustomizeWindowHint : Qt::WindowFlags()),
                  title, windowName, menuBarKey, 1)
    , m_record(record)
    , m_extraFlags(extraFlags)
{
    if (m_record && m_record->stayOnTop)
        setTopAlwaysWindowTag(this, true);
    if (m_record && m_record->autoTransparency) {
        const double opacity = ToolWindowInactiveOpacity();
        if (!qFuzzyCompare(windowOpacity(), opacity))
            setWindowOpacity(opacity);
    }
    setProperty("_cm_BackgroundStyle", 1);
    setAttribute(Qt::WA_QuitOnClose, false);
}

TModelessWindow::~TModelessWindow() = default;

bool TModelessWindow::MayClose(QCloseEvent*)
{
    return true;
}

QRect TModelessWindow::DefaultGeometry() const
{
    QRect geometry = frameGeometry();
    geometry.moveTopLeft(QPoint(20, 50));
    return geometry;
}

void TModelessWindow::_RestoreGeometry(const QByteArray& bytes)
{
    PumpEventLoop("TModelessWindow::_RestoreGeometry(const QByteArray&)", 3);
    const QRect before = geometry();
    restoreGeometry(bytes);
    if (!m_keepWidth && !m_keepHeight)
        return;
    QRect restored = geometry();
    if (m_keepWidth)
        restored.setWidth(before.width());
    if (m_keepHeight)
        restored.setHeight(before.height());
    setGeometry(restored);
}

void TModelessWindow::closeEvent(QCloseEvent* event)
{
    if (!MayClose(event)) {
        event->ignore();
        return;
    }
    if (RemembersState()) {
        if (TToolWindowFactory* factory = FindToolWindowFactory(windowName())) {
            if (m_record && isWindow() && m_record->location == TToolWindowRecord::kOwnWindow)
                m_record->layout = SaveInnerState();
            factory->rememberStayOnTop(hasTopAlwaysWindowTag(this));
        }
    }
    TMainWindow::closeEvent(event);
}

void TModelessWindow::changeEvent(QEvent* event)
{
    // A tool window never reports its activation to the main-window base
    // and never becomes the front window of the application's list; only
    // its opacity follows the activation. Qt still sees every change, so
    // that font, style and palette changes repaint.
    if (event->type() == QEvent::ActivationChange) {
        setWindowOpacity(isActiveWindow() ? 1.0 : ToolWindowInactiveOpacity());
        return;
    }
    QMainWindow::changeEvent(event);
}

void TModelessWindow::mousePressEvent(QMouseEvent* event)
{
    TMainWindow::mousePressEvent(event);
    if (event->button() != Qt::RightButton || !m_rightClickMenu)
        return;
    if (ModelessHasOwnMenu(childAt(event->position().toPoint())))
        return;
    const QList<QAction*> actions = menuBar()->actions();
    if (actions.isEmpty())
        return;
    // A menu bar of one menu shows that menu itself.
    if (actions.size() == 1 && actions.first()->menu()) {
        actions.first()->menu()->exec(event->globalPosition().toPoint());
    } else {
        QMenu menu(this);
        menu.addActions(actions);
        menu.exec(event->globalPosition().toPoint());
    }
    event->accept();
}

void TModelessWindow::WriteInnerStateExtras(TArchiveSerializer& writer, const QByteArray& sectionKey) const
{
    const TArchiveWriteSection section(writer, TArchiveKey(sectionKey));
    if (m_record)
        m_record->write(writer, sectionKey);
}

bool TModelessWindow::ReadInnerStateExtras(TArchiveDeserializer& reader, const QByteArray& sectionKey)
{
    const TArchiveReadSection section(reader, TArchiveKey(sectionKey));
    if (!section.exists())
        return false;
    return !m_record || m_record->read(reader, sectionKey);
}

void CloseAllToolWindows(bool deleteWindows)
{
    for (TToolWindowFactory* factory : ModelessFactoryList()) {
        QPointer<QWidget> window = factory->window();
        if (!window || window->parentWidget() || !window->isWindow())
            continue;
        const bool deletesItself = window->testAttribute(Qt::WA_DeleteOnClose);
        window->close();
        if (deleteWindows && window && !deletesItself)
            delete window.data();
    }
}
