#pragma once

#include "views/common/base_controller.h"

#include <QCoroTask>

struct Settings;

// The base of the settings page's controllers: the highlighted menu entry and the switches
// that several sections show, read afresh from the settings record whenever a page is made.
// Every change is written into the shared record and saved at once; there is no apply button.
class SettingsController : public BaseController
{
    Q_OBJECT
    QML_ELEMENT
    // 1 application, 2 download, 3 network, 4 about; changed only by the menu.
    Q_PROPERTY(
        int selectedSection READ selectedSection WRITE setSelectedSection NOTIFY selectedSectionChanged)
    Q_PROPERTY(bool openAtLogin READ openAtLogin NOTIFY openAtLoginChanged)
    Q_PROPERTY(bool coverAsFile READ coverAsFile NOTIFY coverAsFileChanged)
    Q_PROPERTY(bool goodiesEnabled READ goodiesEnabled NOTIFY goodiesEnabledChanged)
public:
    explicit SettingsController(QObject* parent = nullptr);

    int selectedSection() const { return m_selectedSection; }
    void setSelectedSection(int section);
    bool openAtLogin() const { return m_openAtLogin; }
    bool coverAsFile() const { return m_coverAsFile; }
    bool goodiesEnabled() const { return m_goodiesEnabled; }

Q_SIGNALS:
    void selectedSectionChanged();
    void openAtLoginChanged();
    void coverAsFileChanged();
    void goodiesEnabledChanged();

protected:
    // The shared record; null only when the program runs without a store.
    Settings* settings() const;
    // Saves the record without waiting; a failure is logged.
    void save();
    QCoro::Task<> saveAndWait();
    // Runs a task without waiting; its failure is logged under `what`.
    static void run(QCoro::Task<> task, const char* what);
    void setOpenAtLogin(bool value)
    {
        setFlag(m_openAtLogin, value, &SettingsController::openAtLoginChanged);
    }
    void setCoverAsFile(bool value)
    {
        setFlag(m_coverAsFile, value, &SettingsController::coverAsFileChanged);
    }
    void setGoodiesEnabled(bool value)
    {
        setFlag(m_goodiesEnabled, value, &SettingsController::goodiesEnabledChanged);
    }

private:
    void setFlag(bool& field, bool value, void (SettingsController::*signal)());

    int m_selectedSection = 1;
    bool m_openAtLogin = false;
    bool m_coverAsFile = true;
    bool m_goodiesEnabled = true;
};
