#pragma once

#include <QStringList>
#include <QWidget>
#include <memory>

class QSystemTrayIcon;
struct TProgressoHTTP;
struct UpdateEntry;

namespace Ui {
class FormAtualizadorNovo;
}

// Human-readable byte counts of the progress display ("#.## KB" and so on).
QString FormatBytes(qint64 n);

// "Atualizador VELMORA": one update run of Pellaro's tray. Compares the update site's index with
// the versions recorded in the settings, downloads and tests the password-protected archives,
// replaces table files with the server stopped (keeping the old files until the server is back
// and the tables check) or prepares program files in mysql/bin/scripts/, and logs every step.
class TFormAtualizadorNovo : public QWidget
{
    Q_OBJECT
public:
    explicit TFormAtualizadorNovo(QWidget *parent = nullptr);
    ~TFormAtualizadorNovo() override;

    bool CheckTableUpdates();
    // True when every listed table was downloaded, applied and checked.
    bool UpdateTables();
    bool CheckProgramUpdates();
    // True when every listed program file was prepared.
    bool UpdatePrograms();
    void SetForce(bool force) { m_force = force; }
    void Log(const QString &text);

    static QString GetDataTecDir();
    static QString GetDownloadsDir();
    static QString GetScriptsDir();
    // Where a program file of the index is installed.
    static QString InstalledProgramPath(const QString &fileName);

protected:
    void closeEvent(QCloseEvent *event) override;

private slots:
    void btnOcultarClick();
    void JvTrayIcon1Click();

private:
    int GetTableUpdates(QStringList &list);
    int GetProgramUpdates(QStringList &list);
    QStringList DownloadTables(const QStringList &list, bool &allOk);
    QStringList DownloadPrograms(const QStringList &list, bool &allOk);
    QStringList ApplyTables(const QStringList &list);
    bool PreparePrograms(const QStringList &list);
    bool FetchFile(const QString &url, const QString &file);
    bool DownloadAndTest(const QString &url, const QString &file);
    bool TestArchive(const QString &file);
    QStringList UnzipArchive(const QString &archive, const QString &folder);
    void SaveLog();
    void ShowProgress(const TProgressoHTTP &progress);
    void SetTrayIcon(int index);
    void BeginRun();
    void FillList(const QStringList &entries);
    QStringList ListEntries() const;

    std::unique_ptr<Ui::FormAtualizadorNovo> ui;
    std::unique_ptr<QSystemTrayIcon> JvTrayIcon1;
    bool m_force = false;
};
