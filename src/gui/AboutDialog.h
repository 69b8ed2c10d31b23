#pragma once
// The About panel: icon, name, version and the product's credits, on the
// window's glass and in its type, closed by its one button.
#include <QDialog>

class AboutDialog : public QDialog {
    Q_OBJECT

public:
    AboutDialog(const QIcon& icon, QWidget* parent = nullptr);

    static QString credits();
};
