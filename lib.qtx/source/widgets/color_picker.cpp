#include "lib.qtx/source/widgets/color_picker.h"

#include <QtGui/QPixmap>
#include <QtWidgets/QColorDialog>
#include <QtWidgets/QMenu>

namespace {

constexpr int kSwatchSize = 12;

QIcon SwatchIcon(const QColor& color)
{
    QPixmap swatch(kSwatchSize, kSwatchSize);
    swatch.fill(color.isValid() ? color : QColor(Qt::transparent));
    return QIcon(swatch);
}

} // namespace

QtColorPicker::QtColorPicker(QWidget* parent)
    : QPushButton(parent)
{
    connect(this, &QPushButton::clicked, this, [this] {
        if (!m_popupSuppressed)
            showPopup();
    });
    updateLook();
}

QtColorPicker::~QtColorPicker() = default;

void QtColorPicker::setCurrentColor(const QColor& color)
{
    if (!color.isValid() || color == m_color)
        return;
    m_color = color;
    updateLook();
    update();
    emit colorChanged(m_color);
}

void QtColorPicker::setFixedText(const QString& text)
{
    m_fixedText = text;
    updateLook();
}

void QtColorPicker::updateLook()
{
    setIcon(SwatchIcon(m_color));
    setText(!m_fixedText.isEmpty() || !m_color.isValid() ? m_fixedText : m_color.name());
}

void QtColorPicker::showPopup()
{
    QMenu popup(this);
    static const Qt::GlobalColor kStandard[] = {Qt::black, Qt::white, Qt::red, Qt::darkRed, Qt::green,
                                                Qt::darkGreen, Qt::blue, Qt::darkBlue, Qt::cyan, Qt::darkCyan,
                                                Qt::magenta, Qt::darkMagenta, Qt::yellow, Qt::darkYellow,
                                                Qt::gray, Qt::darkGray};
    for (Qt::GlobalColor standard : kStandard) {
        const QColor color(standard);
        QAction* action = popup.addAction(SwatchIcon(color), color.name());
        connect(action, &QAction::triggered, this, [this, color] { setCurrentColor(color); });
    }
    if (m_colorDialogEnabled) {
        popup.addSeparator();
        connect(popup.addAction(tr("More...")), &QAction::triggered, this, [this] {
            const QColor chosen = QColorDialog::getColor(m_color, this);
            setCurrentColor(chosen);
        });
    }
    popup.exec(mapToGlobal(rect().bottomLeft()));
}
