#pragma once

#include <QDialog>
#include <functional>
#include <memory>

class SingleInstance;

namespace Ui {
class FormConfig;
}

// The settings dialog "Configurações TEC": database, proxy, confirmation and update settings of
// ConfigDataBase.ini. Velmora shows it when its connection fails, Pellaro from its tray menu
// and when the file was missing at start.
class TFormConfig : public QDialog
{
    Q_OBJECT

public:
    // Velmora and Dravik show the database and Internet pages and open on "Internet"; Pellaro
    // shows every page, opens on "Banco de Dados" and offers the log-on start.
    enum class Modo
    {
        Velmora,
        Pellaro
    };
    static Modo ModoDoPrograma(); // Pellaro when the running program is Pellaro

    // Closing the dialog after "Salvar" was pressed returns mrRetry (QDialog::Accepted): the
    // caller tries its connection again. Otherwise it returns QDialog::Rejected.
    static constexpr int mrRetry = QDialog::Accepted;

    // What "Testar" checks: the proxy settings as typed.
    struct TesteProxy
    {
        bool useProxy = false;
        QString host;
        int port = 0; // 0 when the typed port is no number
        bool useLogin = false;
        QString user;
        QString password;
    };
    // The Internet reachability check (the HTTP module's by default); true when it got through.
    // Tests replace it; an empty one leaves "Testar" disabled.
    using Testador = std::function<bool(const TesteProxy &)>;
    static void SetTestador(Testador testador);

    explicit TFormConfig(QWidget *parent = nullptr) : TFormConfig(ModoDoPrograma(), parent) {}
    TFormConfig(Modo modo, QWidget *parent = nullptr);
    ~TFormConfig() override;

    Modo modo() const { return m_modo; }

    // Loads every control from the settings file; runs at creation.
    void CarregarConfig();
    // Writes every control into the settings file and tells the user. False when the file could
    // not be written (the user was told why).
    bool SalvarConfig();
    // Shows the page at that position among the visible pages (0 = "Banco de Dados").
    void SetActiveTabIndex(int index);

    // While the dialog is shown, in whichever program, it holds this name of the installation:
    // one open dialog edits the settings file at a time.
    static QString NomeAberto();
    // When a settings dialog of this installation is shown by any program, asks it to come
    // forward and returns true.
    static bool AtivaAberto();

    void done(int result) override;

protected:
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private slots:
    void CheckBoxUseRemoteBaseClick();
    void CheckBoxUseProxyClick();
    void CheckBoxAutoConfigClick();
    void CheckBoxUseProxyLoginClick();
    void ButtonPastaClick();
    void ButtonTestarProxyClick();
    void ButtonSalvarClick();
    void ButtonFecharClick();

private:
    void AjustaProxy(bool on);
    void HabilitaBase();

    std::unique_ptr<Ui::FormConfig> ui;
    Modo m_modo;
    bool m_salvo = false;
    int m_activeTabIndex = 0;
    std::unique_ptr<SingleInstance> m_aberto; // held while shown
};
