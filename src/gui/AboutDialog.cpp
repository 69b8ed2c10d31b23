#include "AboutDialog.h"

#include <QDialogButtonBox>
#include <QIcon>
#include <QLabel>
#include <QVBoxLayout>

#include "Theme.h"
#include "VoiceModel.h"

using namespace vantrel;

AboutDialog::AboutDialog(const QIcon& icon, QWidget* parent) : QDialog(parent) {
    setWindowTitle("About Vantrel");
    auto* image = new QLabel;
    image->setPixmap(icon.pixmap(96, 96));
    auto* name = new QLabel("Vantrel");
    QFont nameFont = name->font();
    nameFont.setBold(true);
    nameFont.setPointSizeF(nameFont.pointSizeF() * 1.4);
    name->setFont(nameFont);
    auto* version = new QLabel("Version " VANTREL_VERSION);
    auto* text = new QLabel(credits());
    text->setObjectName("credits");
    text->setFont(Theme::font(11));
    text->setAlignment(Qt::AlignHCenter);
    text->setTextInteractionFlags(Qt::TextSelectableByMouse);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Close);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

    auto* column = new QVBoxLayout(this);
    column->setSpacing(10);
    column->setContentsMargins(28, 24, 28, 18);
    for (QLabel* label : {image, name, version, text}) column->addWidget(label, 0, Qt::AlignHCenter);
    column->addWidget(buttons);
}

QString AboutDialog::credits() {
    return "A completely synthesized voice.\n"
           "Rule-based formant synthesis. No samples, no AI.\n"
           "\n"
           "Part of the Quintal suite\n" +
           VoiceModel::siteHost();
}
