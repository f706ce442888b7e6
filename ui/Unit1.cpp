#include "Unit1.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDesktopServices>
#include <QIcon>
#include <QImageReader>
#include <QUrl>
#include <QWindow>
#include <string_view>

#include "PairingQuery.h"
#include "PairingTexts.h"
#include "SignCatalogue.h"
#include "SiteSettings.h"

namespace {

QString FromUtf8(std::string_view text) {
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

// One of the program's PNG pictures, `size` logical pixels large, for a screen of pixel ratio `ratio`. Above
// 1x it comes from the @2x art, scaled to the screen's pixels: for 1.25x and 1.5x, nearer 1 than 2, QIcon
// would take the plain art and the painter enlarge it blurred (Qt 6.4). The file is read as PNG at once:
// asked to guess the format, Qt would first load every image-format plugin and ask each of them.
QPixmap Picture(QString path, QSize size, qreal ratio) {
    if (ratio > 1.0) path.insert(path.lastIndexOf(u'.'), QStringLiteral("@2x"));
    QImageReader reader(path, "png");
    reader.setAutoDetectImageFormat(false);
    QImage image = reader.read();
    if (ratio > 1.0) {
        const QSize pixels = size * ratio;
        if (image.size() != pixels)
            image = image.scaled(pixels, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
        image.setDevicePixelRatio(ratio);
    }
    return QPixmap::fromImage(image);
}

}  // namespace

TForm1::TForm1(QWidget* parent) : QWidget(parent) {
    // The palette comes before the controls, which are then made with it, as they are with the application's
    // font (PrepareApplication).
    // The background follows the desktop's colour for application workspaces, as an MDI area's does. It goes
    // into the Window role rather than making Dark the background role, which would turn child text light.
    QPalette workspace = palette();
    workspace.setBrush(QPalette::Window, workspace.brush(QPalette::Dark));
    setPalette(workspace);
    setAutoFillBackground(true);
    setupUi(this);
    // The pictures are set here rather than in the form, whose loaders would guess each file's format.
    // As a form's icon would, the icon takes the @2x art along when the application runs on a 2x screen.
    setWindowIcon(qApp->devicePixelRatio() > 1.0
                      ? QIcon(":/pictures/icon.png")
                      : QIcon(Picture(":/pictures/icon.png", QSize(160, 160), 1.0)));
    ShowPictures();
    move(192, 114);
    connect(FlatButton1, &QAbstractButton::clicked, this, [this] { FlatButton1Click(FlatButton1); });
    FormCreate(this);
}

void TForm1::ShowPictures() {
    const qreal ratio = devicePixelRatioF();
    if (ratio == picturesRatio_) return;
    picturesRatio_ = ratio;
    Image1->setPixmap(Picture(":/pictures/banner.png", QSize(220, 29), ratio));
    FlatButton1->setGlyph(Picture(":/pictures/button.png", QSize(235, 46), ratio));
}

void TForm1::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // Until shown the window has no screen of its own and takes the primary screen's ratio; from now on it is
    // on a screen, and the pictures follow it there and wherever it is dragged.
    connect(window()->windowHandle(), &QWindow::screenChanged, this, &TForm1::ShowPictures,
            Qt::UniqueConnection);
    ShowPictures();
}

// The pixel ratio can change while the window stays on its screen: on Wayland, where the compositor
// scales each window for itself, and when the desktop's scale changes. Qt 6.6 reports that to the window.
bool TForm1::event(QEvent* event) {
    const bool handled = QWidget::event(event);
#if QT_VERSION >= QT_VERSION_CHECK(6, 6, 0)
    if (event->type() == QEvent::DevicePixelRatioChange) ShowPictures();
#endif
    return handled;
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
    QDesktopServices::openUrl(QUrl(FromUtf8(ClosePageUrl)));
}

void TForm1::closeEvent(QCloseEvent* event) {
    TCloseAction action = TCloseAction::caFree;
    FormClose(this, action);
    event->accept();
}
