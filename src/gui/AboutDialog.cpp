/*
 * The constructor builds the whole panel: four centred labels in one column above a right-aligned
 * close button, with fonts and colours taken from Theme. The body text comes from credits(), which
 * is static and so can be had without a dialog.
 */
#include "AboutDialog.h"

#include <QIcon>
#include <QLabel>
#include <QVBoxLayout>

#include "CRTButton.h"
#include "Theme.h"
#include "VoiceModel.h"

using namespace vantrel;

AboutDialog::AboutDialog(const QIcon& icon, QWidget* parent) : QDialog(parent) {
    setWindowTitle("About Vantrel");
    // The window's glass and type, whatever style the application has.
    setPalette(Theme::darkPalette());
    // The widgets are made without a parent; adding them to the column, which is installed on the
    // dialog, makes the dialog their owner.
    auto* image = new QLabel;
    image->setPixmap(icon.pixmap(96, 96));
    auto* name = new QLabel("Vantrel");
    name->setFont(Theme::font(18, true, 3));
    Theme::setTextColor(name, Theme::phosphor());
    Theme::addGlow(name, Theme::phosphor(), 0.55, 6);
    auto* version = new QLabel("Version " VANTREL_VERSION);
    version->setFont(Theme::font(11));
    Theme::setTextColor(version, Theme::phosphorDim());
    auto* text = new QLabel(credits());
    text->setObjectName("credits");
    text->setFont(Theme::font(11));
    Theme::setTextColor(text, Theme::phosphor());
    text->setAlignment(Qt::AlignHCenter);
    text->setTextInteractionFlags(Qt::TextSelectableByMouse);
    auto* close = new CRTButton("CLOSE", CRTButtonStyle{true});
    close->setObjectName("close");
    close->setAccessibleName(tr("Close"));
    // Return closes the panel as Escape does.
    close->setDefault(true);
    // Connected to reject(), the slot Escape also leads to, so both ways out give the same
    // Rejected result.
    connect(close, &QPushButton::clicked, this, &QDialog::reject);

    auto* column = new QVBoxLayout(this);
    column->setSpacing(10);
    column->setContentsMargins(28, 24, 28, 18);
    for (QLabel* label : {image, name, version, text}) column->addWidget(label, 0, Qt::AlignHCenter);
    column->addWidget(close, 0, Qt::AlignRight);
}

QString AboutDialog::credits() {
    return "A completely synthesized voice.\n"
           "Rule-based formant synthesis. No samples, no AI.\n"
           "\n"
           "Part of the Quintal suite\n" +
           VoiceModel::siteHost();
}
