#include "Unit1.h"

#include <QCloseEvent>
#include <QDesktopServices>
#include <QIcon>
#include <QUrl>
#include <string_view>

#include "PairingQuery.h"
#include "PairingTexts.h"
#include "SignCatalogue.h"
#include "SiteSettings.h"

const char* const ClosePageUrl = "http://" XZPD_SITE_HOST_LITERAL "/suanming/index.asp?xzpd";

namespace {

QString FromUtf8(std::string_view text) {
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

// The window font: a family that draws Simplified Chinese well at 11 px on each platform.
QFont WindowFont() {
    QFont font;
    font.setFamilies({"Noto Sans CJK SC", "WenQuanYi Micro Hei", "Microsoft YaHei", "PingFang SC", "SimSun"});
    font.setPixelSize(11);
    return font;
}

}  // namespace

TForm1::TForm1(QWidget* parent) : QWidget(parent) {
    setupUi(this);
    // The form's pictures are plain 1x pixmaps; through QIcon the 2x art is used on a 2x screen.
    Image1->setPixmap(QIcon(":/pictures/banner.png").pixmap(QSize(220, 29), devicePixelRatioF()));
    FlatButton1->setGlyph(QIcon(":/pictures/button.png").pixmap(QSize(235, 46), devicePixelRatioF()));
    setFont(WindowFont());
    // The background follows the desktop's colour for application workspaces, as an MDI area's does. It goes
    // into the Window role rather than making Dark the background role, which would turn child text light.
    QPalette workspace = palette();
    workspace.setBrush(QPalette::Window, workspace.brush(QPalette::Dark));
    setPalette(workspace);
    setAutoFillBackground(true);
    move(192, 114);
    connect(FlatButton1, &QAbstractButton::clicked, this, [this] { FlatButton1Click(FlatButton1); });
    FormCreate(this);
}

void TForm1::FormCreate(QObject*) {
    for (TFlatComboBox* chooser : {FlatComboBox1, FlatComboBox2}) {
        for (std::string_view sign : SignCatalogue) chooser->addItem(FromUtf8(sign));
    }
    FlatListBox1->clear();
    for (std::string_view line : WelcomeLines) FlatListBox1->addItem(FromUtf8(line));
}

void TForm1::FlatButton1Click(QObject*) {
    FlatListBox1->clear();
    const SignIndex first = FlatComboBox1->itemIndex();
    // The partner's sign only matters for the one sign that has readings.
    const SignIndex second = first == AquariusIndex ? FlatComboBox2->itemIndex() : -1;
    for (std::string_view line : ComposePairing(first, second)) FlatListBox1->addItem(FromUtf8(line));
}

void TForm1::FormClose(QObject*, TCloseAction&) {
    if (closePageRequested_) return;
    closePageRequested_ = true;
    // Whether a browser opens is the desktop's business; the close goes on either way.
    QDesktopServices::openUrl(QUrl(QString::fromLatin1(ClosePageUrl)));
}

void TForm1::closeEvent(QCloseEvent* event) {
    TCloseAction action = TCloseAction::caFree;
    FormClose(this, action);
    if (action == TCloseAction::caNone) {
        event->ignore();
    } else {
        event->accept();
    }
}
