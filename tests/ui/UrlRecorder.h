// Catches the pages the window asks the desktop to open, so that no test starts a browser.
#pragma once

#include <QDesktopServices>
#include <QObject>
#include <QUrl>
#include <vector>

class UrlRecorder : public QObject {
    Q_OBJECT

public:
    UrlRecorder() {
        for (const char* scheme : {"http", "https"}) QDesktopServices::setUrlHandler(scheme, this, "record");
    }
    ~UrlRecorder() override {
        for (const char* scheme : {"http", "https"}) QDesktopServices::unsetUrlHandler(scheme);
    }

    std::vector<QUrl> urls;

public slots:
    void record(const QUrl& url) { urls.push_back(url); }
};
