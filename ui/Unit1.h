// The program's one window: the layout from the form, and the handlers that bring it to life.
#pragma once

#include <QWidget>

#include "ui_Unit1.h"

class QCloseEvent;
class QShowEvent;

// What happens to the window after its close handler ran: caFree closes it, the one action this window
// has (its handler never keeps it open).
enum class TCloseAction { caFree };

class TForm1 : public QWidget, public Ui::TForm1 {
    Q_OBJECT

public:
    explicit TForm1(QWidget* parent = nullptr);

public slots:
    // Fills both sign choosers and shows the welcome text; runs once, after every control exists.
    void FormCreate(QObject* Sender);
    // Shows the result for the two chosen signs, replacing whatever the list showed.
    void FlatButton1Click(QObject* Sender);
    // Hands the maker's page to the desktop; leaves Action as it is so the close goes on.
    void FormClose(QObject* Sender, TCloseAction& Action);

protected:
    void closeEvent(QCloseEvent* event) override;
    void showEvent(QShowEvent* event) override;
    bool event(QEvent* event) override;

private:
    // Sets the banner and the button's picture drawn for the pixel ratio of the window's screen, unless
    // they are already.
    void ShowPictures();

    // The page is requested once per run, even when the close request arrives twice.
    bool closePageRequested_ = false;
    qreal picturesRatio_ = 0;
};
