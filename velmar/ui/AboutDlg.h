#pragma once

#include <QDialog>

namespace velmar {

// "About Tervane T10 (For outside the USA and Canada)": icon, product line, version, OK.
class CAboutDlg : public QDialog {
    Q_OBJECT
  public:
    explicit CAboutDlg(QWidget* parent = nullptr);
};

} // namespace velmar
