#pragma once

#include <QDate>
#include <QHash>
#include <QList>
#include <QObject>
#include <QString>
#include <functional>

class Dataset;
class JanelaTEC;
class QAction;
class QDateTime;
class QFileSystemWatcher;
class QMenu;
class TFrmBuscaIdx;
class TListaRapida;
class Tdm1;

// The main window's commands besides its panels and searches: the TEC and Ferramentas menus
// with their tool strip, the start-up notices, the calculator launch, printing and mailing the
// tariff, the favourites, the currency windows and help. Each command is one slot; the launchers
// of windows the browser does not have yet are present and do nothing.
class ComandosTEC : public QObject
{
    Q_OBJECT
public:
    ComandosTEC(JanelaTEC &form, Tdm1 &dm);
    ~ComandosTEC() override;

    // A command by its object name ("Calculo1", "Favoritos1"...); nullptr when there is none.
    QAction *acao(const QString &nome) const;

    // More than four days since the D.O.U. date ("dd/mm/yyyy", the time of day counts); an
    // unreadable date is not a reason to warn.
    static bool DouDesatualizado(const QString &dou, const QDateTime &agora);
    // The rates end before today and at least five days ago.
    static bool CotacoesDesatualizadas(const QDate &dtfim, const QDateTime &agora);
    // Of a currency's latest rate starts (newest first), the one in force today: the first that
    // is not after today, else the last; -1 when there is none.
    static int CotacaoDoDia(const QList<QDate> &inicios, const QDate &hoje);
    // From row `atual` (0-based), the next row of kind 1 in the direction of `passo` (1 or -1),
    // wrapping round the rows; `atual` itself when there is no other.
    static int LinhaTipo1(const Dataset &qtec, int atual, int passo);

    // The start holds the notices back while the grid still waits for its rows, so that they
    // come once the window is painted with them; released, the notices held follow at once.
    void SeguraAvisos();
    void LiberaAvisos();

public slots:
    void FormShow();
    void CMFormSetup();
    void pCalculo();
    void HistoricoClick();
    void NotasClick();
    void SumarioClick();
    void RegrasClick();
    void NESHClick();
    void LegislacaoClick();
    void ICMSRegionalClick();
    void InformeClick();
    void MensagensClick();
    void DicasClick();
    void CorrelacoesClick();
    void TecemInglesClick();
    void TecemEspanholClick();
    void CalculadoraClick();
    // Ctrl+Up and Ctrl+Down: the previous or next line of kind 1, round the scope.
    void Tipo1AnteriorClick();
    void Tipo1ProximoClick();
    // The options, then the tariff in the scope they set.
    void ConfiguracoesClick();
    void ListarPosicaoClick();
    void ListarClassificadoClick();
    void ImpressaoClick();
    void EmailClick();
    void LegisComplClick();
    void ItemAnteriorClick();
    void ProximoItemClick();
    void FavoritosClick();
    void MoedasClick();
    void ResumoClick();
    // Chooses the currency of the day, then shows it in the strip.
    void MoedaDiaClick();
    // The strip with the currency of the day: its name, code, rate and the start of the rate.
    void SelecionaMoedaRapida();
    void AdicionarFavoritosClick();
    void CalendarioClick();
    void TECCompletaClick();
    void MinimizarClick();
    void SairClick();
    // Esc hides the quick list when it shows, else asks to leave.
    void EscClick();
    // The leaving question; false keeps the window open.
    bool FormClose();
    // The index search, kept for the whole run; with a text, it searches that text at once.
    void AbreIndice(const QString &texto = {});
    void BuscanoIndiceClick();
    void SuporteClick();
    void ConsultoriaClick();
    void AjudaClick();
    void SobreClick();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QAction *cria(QMenu *menu, const char *nome, const char *texto, const QString &tecla,
                  void (ComandosTEC::*slot)() = nullptr);
    void montaMenus();
    template <typename F> void protegido(F &&acao);
    // The tip of the day: tag 0 at start-up, 1 from the command.
    void AbreDicas(int tag);
    // The scope of the settings loaded anew, the searches cleared, under the wait window.
    void recarregaTEC();
    // The English (false) or Spanish tariff; the main window then goes to the chosen position.
    void AbreInternacional(bool espanhol);
    void moveTipo1(int passo);
    // The footer's D.O.U. date, read from the tariff.
    QString LeDou();
    // After Pellaro recorded other table versions (it does once the new tables are in), the
    // footer's date is read again; until then, and while the server does not answer, it stays.
    void TabelasAtualizadas();

    JanelaTEC &m_form;
    Tdm1 &m_dm;
    QHash<QString, QAction *> m_acoes; // by object name; owned by the window
    bool m_mostrado = false;
    bool m_avisosSegurados = false;
    bool m_avisosPendentes = false; // shown while held: the notices wait for the release
    TListaRapida *m_lista = nullptr;
    TFrmBuscaIdx *m_indice = nullptr; // owned by the window, made on first use
    QStringList m_versoesTabelas;     // the table versions the footer's date was read under
    QFileSystemWatcher *m_configuracao = nullptr; // the settings file's folder; a child
};
