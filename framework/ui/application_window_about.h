#pragma once
// The About dialog: the program's title and version, its icon and notices.

#include <QDialog>

class QLabel;

class CAboutDlg : public QDialog {
public:
    explicit CAboutDlg(QWidget* parent = nullptr);

    QLabel& VersionLine() { return *m_version; }

private:
    QLabel* m_version;
};
