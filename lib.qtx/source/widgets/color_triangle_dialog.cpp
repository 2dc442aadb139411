#include "lib.qtx/source/widgets/color_triangle_dialog.h"

#include "lib.qtx/source/widgets/color_triangle.h"
#include "lib.qtx/source/widgets/widget_utilities.h"

#include <QtCore/QCoreApplication>
#include <QtWidgets/QDialogButtonBox>
#include <QtWidgets/QGridLayout>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QPushButton>

#include <memory>

void Ui_ColorTriangle::setupUi(QDialog* dialog)
{
    if (dialog->objectName().isEmpty())
        dialog->setObjectName(QStringLiteral("ColorTriangle"));
    dialog->resize(445, 487);
    gridLayout = new QGridLayout(dialog);
    gridLayout->setObjectName(QStringLiteral("gridLayout"));
    gridLayout->setContentsMargins(0, 0, 0, 6);

    m_colorTriangle = new QtColorTriangle(dialog);
    m_colorTriangle->setObjectName(QStringLiteral("m_colorTriangle"));
    QSizePolicy policy(QSizePolicy::Minimum, QSizePolicy::Minimum);
    policy.setHorizontalStretch(0);
    policy.setVerticalStretch(1);
    policy.setHeightForWidth(m_colorTriangle->sizePolicy().hasHeightForWidth());
    m_colorTriangle->setSizePolicy(policy);
    gridLayout->addWidget(m_colorTriangle, 0, 0);

    horizontalLayout = new QHBoxLayout();
    horizontalLayout->setObjectName(QStringLiteral("horizontalLayout"));
    int top = 0;
    int bottom = 0;
    horizontalLayout->getContentsMargins(nullptr, &top, nullptr, &bottom);
    horizontalLayout->setContentsMargins(9, top, 9, bottom);
    m_classic = new QPushButton(dialog);
    m_classic->setObjectName(QStringLiteral("m_classic"));
    horizontalLayout->addWidget(m_classic);
    m_copy = new QPushButton(dialog);
    horizontalLayout->addWidget(m_copy);
    m_paste = new QPushButton(dialog);
    m_paste->setEnabled(QtColorTriangle::hasCopiedColor());
    horizontalLayout->addWidget(m_paste);
    m_buttonBox = new QDialogButtonBox(dialog);
    m_buttonBox->setObjectName(QStringLiteral("m_buttonBox"));
    m_buttonBox->setOrientation(Qt::Horizontal);
    m_buttonBox->setStandardButtons(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
    m_buttonBox->setCenterButtons(false);
    horizontalLayout->addWidget(m_buttonBox);
    gridLayout->addLayout(horizontalLayout, 1, 0);

    retranslateUi(dialog);

    QObject::connect(m_buttonBox, &QDialogButtonBox::accepted, dialog, &QDialog::accept);
    QObject::connect(m_buttonBox, &QDialogButtonBox::rejected, dialog, &QDialog::reject);
    QObject::connect(m_classic, &QPushButton::clicked, m_colorTriangle, &QtColorTriangle::invokeClassicMethod);
    QObject::connect(m_copy, &QPushButton::clicked, m_colorTriangle, &QtColorTriangle::copy);
    QPushButton* paste = m_paste;
    QObject::connect(m_copy, &QPushButton::clicked, paste, [paste] { paste->setEnabled(true); });
    QObject::connect(m_paste, &QPushButton::clicked, m_colorTriangle, &QtColorTriangle::paste);
    QMetaObject::connectSlotsByName(dialog);
}

void Ui_ColorTriangle::retranslateUi(QDialog* dialog)
{
    dialog->setWindowTitle(QCoreApplication::translate("ColorTriangle", "Color Selection"));
    m_classic->setText(QCoreApplication::translate("ColorTriangle", "Classic..."));
    m_copy->setText(QCoreApplication::translate("ColorTriangle", "Copy"));
    m_paste->setText(QCoreApplication::translate("ColorTriangle", "Paste"));
}

TColorTriangleDialog::TColorTriangleDialog(QWidget* parent)
    : TDialog(parent, Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint)
{
    setupUi(this);
    ShareWhatsThisWithBuddies(this, false);
    setProperty("WhatsThisButton", QByteArray("topRight"));
    if (QPushButton* ok = m_buttonBox->button(QDialogButtonBox::Ok))
        ok->setFocus();
    setupButtonBox(m_buttonBox, 0, false);
}

TColorTriangleDialog::~TColorTriangleDialog() = default;

bool TColorTriangleDialog::getColor(QWidget* parent, QColor& color,
                                    const std::function<void(const QColor&)>& liveChange)
{
    return ChooseColorWithTriangle(parent, color, liveChange);
}

bool ChooseColorWithTriangle(QWidget* parent, QColor& color, const std::function<void(const QColor&)>& liveChange)
{
    auto dialog = std::make_unique<TColorTriangleDialog>(parent);
    if (liveChange)
        QObject::connect(dialog->m_colorTriangle, &QtColorTriangle::colorChanged, dialog.get(), liveChange,
                         Qt::DirectConnection);
    const QColor incoming = color;
    dialog->m_colorTriangle->setColor(incoming);
    if (dialog->exec() == QDialog::Accepted) {
        color = dialog->m_colorTriangle->color();
        // The triangle answers HSV colours: compare the values, not the specs.
        return color.toRgb() != incoming.toRgb();
    }
    if (liveChange)
        liveChange(incoming);
    return false;
}
