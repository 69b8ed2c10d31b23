#pragma once
// The About panel: icon, name, version and the product's credits.
#include <QDialog>

class AboutDialog : public QDialog {
    Q_OBJECT

public:
    AboutDialog(const QIcon& icon, QWidget* parent = nullptr);

    static QString credits();
};
