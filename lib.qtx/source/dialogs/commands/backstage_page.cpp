#include "lib.qtx/source/dialogs/commands/backstage_page.h"

#include "lib.qtx/source/dialogs/base/dialog.h"
#include "lib.qtx/source/dialogs/commands/backstage_hooks.h"
#include "lib.qtx/source/dialogs/commands/backstage_view.h"

#include <QtGui/QKeyEvent>
#include <QtGui/QPainter>
#include <QtWidgets/QLayout>

TBackstagePage::TBackstagePage(QWidget* parent, bool alwaysAvailable)
    : QWidget(parent)
    , m_view(parent)
    , m_alwaysAvailable(alwaysAvailable)
{
    setObjectName(QStringLiteral("TBackstagePage"));
}

void TBackstagePage::setDocumentKind(int) {}
void TBackstagePage::setContextObject(QObject*) {}
void TBackstagePage::backstageClosed() {}
void TBackstagePage::_bp_userHasPressedReturn() {}

void TBackstagePage::showSection(int type, int value)
{
    auto* view = qobject_cast<TBackstageView*>(m_view);
    const QByteArray key = view ? view->navigatorKeyOfSection(type) : QByteArray();
    if (!m_navigator.isCheckableEntry(key))
        return;
    QAction* action = m_navigator.entryAction(key);
    if (action->isChecked())
        return;
    if (value != 0)
        m_navigator.setRememberedCommand(key, QVariant(value));
    action->trigger();
}

void TBackstagePage::restoreSection(int kind)
{
    const TBackstageHooks& hooks = BackstageHooks();
    const QByteArray context = hooks.contextKeyOfKind ? hooks.contextKeyOfKind(kind) : QByteArray();
    const QByteArray entry = m_lastEntryByContext.value(context);
    if (!entry.isEmpty())
        kind = hooks.documentTypeFlags ? hooks.documentTypeFlags(entry) : 0;
    auto* view = qobject_cast<TBackstageView*>(m_view);
    showSection(view ? view->sectionOfKind(kind) : 0, 0);
}

bool TBackstagePage::isAvailable(QObject* document) const
{
    if (m_alwaysAvailable)
        return true;
    const TBackstageHooks& hooks = BackstageHooks();
    return document && (!hooks.documentAvailable || hooks.documentAvailable(document));
}

QString TBackstagePage::helpPage() const
{
    const QList<TDialog*> dialogs = findChildren<TDialog*>();
    for (const TDialog* dialog : dialogs) {
        if (dialog->isVisible())
            return dialog->helpPageName();
    }
    return {};
}

QMenu* TBackstagePage::setupNavigator(QWidget* placeholder)
{
    QMenu* menu = m_navigator.createMenu(this, m_view);
    QWidget* holder = placeholder ? placeholder->parentWidget() : nullptr;
    QLayout* layout = holder ? holder->layout() : nullptr;
    if (layout) {
        delete layout->replaceWidget(placeholder, menu);
        placeholder->hide();
        layout->setContentsMargins(12, 9, 0, 0);
    }
    menu->setFixedWidth(202);
    menu->show();
    return menu;
}

void TBackstagePage::rememberEntry()
{
    const QByteArray entry = m_navigator.currentEntry();
    if (!entry.isEmpty())
        m_lastEntryByContext.insert(m_contextKey, entry);
}

void TBackstagePage::CloseEnclosingBackstage(QWidget* widget)
{
    for (QWidget* w = widget; w; w = w->parentWidget()) {
        if (auto* view = qobject_cast<TBackstageView*>(w)) {
            view->close();
            return;
        }
    }
}

bool TBackstagePage::event(QEvent* event)
{
    if (event->type() == QEvent::KeyPress || event->type() == QEvent::ShortcutOverride) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            event->accept();
            if (event->type() == QEvent::KeyPress)
                _bp_userHasPressedReturn();
            return true;
        }
    }
    return QWidget::event(event);
}

void TBackstagePage::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    if (parentWidget())
        parentWidget()->update();
}

void TBackstagePage::paintEvent(QPaintEvent*)
{
    QMenu* menu = m_navigator.menu();
    if (!menu || !menu->isVisible())
        return;
    const TBackstageHooks& hooks = BackstageHooks();
    const QColor color = hooks.separatorColor ? hooks.separatorColor() : palette().color(QPalette::Mid);
    QPainter painter(this);
    const int x = menu->geometry().right() + 4;
    painter.setPen(color);
    painter.drawLine(x, 4, x, height() - 4);
    painter.setPen(color.lighter(160));
    painter.drawLine(x + 1, 4, x + 1, height() - 4);
}
