#pragma once

#include <QDialog>

namespace velmar {

// The version the About box shows.
inline constexpr const char* kProductVersion = "3.0.0";

// "About Tervane T10 (For outside the USA and Canada)": icon, product line, version, OK.
class CAboutDlg : public QDialog {
    Q_OBJECT
  public:
    explicit CAboutDlg(QWidget* parent = nullptr);
};

} // namespace velmar
