/*
 * Wires the main window's commands: it builds the menus, the tool strip and the grid's pop-up, and
 * opens the dialog behind each command. Actions are registered by object name in m_acoes. An event
 * filter on the window runs the start-up notices at the first show and asks for confirmation at
 * each close. Most handlers run inside protegido, which turns a TecError into a message box. The
 * data module's QTEC dataset is the shared state: commands read its current line, move it or
 * reload it.
 */
#include "browser/ComandosTEC.h"

#include "browser/Calculadora.h"
#include "browser/Correio.h"
#include "browser/DataForm.h"
#include "browser/Form_Informe.h"
#include "browser/Form_Legislacao.h"
#include "browser/FrmMoedas.h"
#include "browser/ImpressaoNotas.h"
#include "browser/JanelaTEC.h"
#include "browser/ListaRapida.h"
#include "browser/NBuscaPos.h"
#include "browser/NotasAliquota.h"
#include "browser/PosicaoTEC.h"
#include "browser/RelTEC.h"
#include "browser/UConfiguracao.h"
#include "browser/UnitCorrelacaoNCM.h"
#include "browser/uDicaDoDia.h"
#include "browser/uFavoritos.h"
#include "browser/uHistoricos.h"
#include "browser/uInternacional.h"
#include "browser/uLocMoeda.h"
#include "browser/unitResumoNovo.h"
#include "common/About.h"
#include "common/Ajuda.h"
#include "common/Calendario.h"
#include "common/ConfigSettings.h"
#include "common/DataModuleEmail.h"
#include "common/DataModulePrincipal.h"
#include "common/ProcessTools.h"
#include "common/Tools.h"
#include "common/VelmTools.h"
#include "platform/Dialogs.h"
#include "platform/Error.h"
#include "platform/dataset/Connection.h"
#include "platform/dataset/SqlDataset.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDateTime>
#include <QFileInfo>
#include <QFileSystemWatcher>
#include <QFrame>
#include <QLabel>
#include <QLayout>
#include <QMenu>
#include <QMenuBar>
#include <QPointer>
#include <QSqlQuery>
#include <QTableView>
#include <QTimer>
#include <QToolButton>
#include <QUrl>
#include <utility>

namespace {

const QString kTitulo = QStringLiteral("VELMORA");
constexpr qint64 kDiaMs = 24 * 60 * 60 * 1000;

// Restores the cursor however the block ends.
struct CursorEspera
{
    CursorEspera() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~CursorEspera() { QApplication::restoreOverrideCursor(); }
    // Override cursors are stacked, so a copy would restore one more than was set.
    CursorEspera(const CursorEspera &) = delete;
    CursorEspera &operator=(const CursorEspera &) = delete;
};

} // namespace

// Being a child of the window, this object is destroyed with it. The window's grid, buttons and
// labels may be null, and what depends on a missing one is left out.
ComandosTEC::ComandosTEC(JanelaTEC &form, Tdm1 &dm) : QObject(&form), m_form(form), m_dm(dm)
{
    montaMenus();
    // The quick lists show under the grid.
    if (QTableView *grade = m_form.DBGrid1()) {
        m_lista = new TListaRapida(m_dm, grade->parentWidget()); // owned by the window
        // Puts the list right below the grid. In a layout that is not a box layout, the list stays
        // a child of the grid's parent without a place of its own.
        if (auto *layout = qobject_cast<QBoxLayout *>(grade->parentWidget()->layout()))
            layout->insertWidget(layout->indexOf(grade) + 1, m_lista);
    }
    if (QAbstractButton *favoritos = m_form.btnFavoritos())
        connect(favoritos, &QAbstractButton::clicked, this, &ComandosTEC::FavoritosClick);
    if (QAbstractButton *resumo = m_form.btnResumo())
        connect(resumo, &QAbstractButton::clicked, this, &ComandosTEC::ResumoClick);
    if (QAbstractButton *moeda = m_form.btnMoedaDia()) {
        moeda->setToolTip(QStringLiteral("Moeda do Dia\nEscolher moeda"));
        connect(moeda, &QAbstractButton::clicked, this, &ComandosTEC::MoedaDiaClick);
    }
    SelecionaMoedaRapida();
    // Needed for FormShow and FormClose, which are reached through eventFilter and nowhere else.
    m_form.installEventFilter(this);
    // The settings file is replaced whole at each change, which its folder reports.
    m_configuracao = new QFileSystemWatcher(this);
    // A watch on the file itself would end when the file is replaced. The folder also reports
    // changes to its other files, so TabelasAtualizadas compares versions before doing anything.
    m_configuracao->addPath(QFileInfo(GetIniFilename()).absolutePath());
    connect(m_configuracao, &QFileSystemWatcher::directoryChanged, this,
            &ComandosTEC::TabelasAtualizadas);
}

ComandosTEC::~ComandosTEC()
{
    // The index search starts empty in the next run.
    ConfigSettings::GravaPesquisaIndice(QString(), 0, QString());
}

// Gives null for a name that was not registered.
QAction *ComandosTEC::acao(const QString &nome) const
{
    return m_acoes.value(nome);
}

// Creates an action, registers it under its name and connects it when a slot is given. Without a
// menu it is added to the window itself, since a shortcut works only for an action that some
// widget holds.
QAction *ComandosTEC::cria(QMenu *menu, const char *nome, const char *texto, const QString &tecla,
                           void (ComandosTEC::*slot)())
{
    auto *acao = new QAction(QString::fromUtf8(texto), &m_form); // owned by the window
    acao->setObjectName(QLatin1String(nome));
    m_acoes.insert(acao->objectName(), acao);
    if (!tecla.isEmpty())
        acao->setShortcut(QKeySequence(tecla));
    if (menu)
        menu->addAction(acao);
    else
        m_form.addAction(acao);
    if (slot)
        connect(acao, &QAction::triggered, this, slot);
    return acao;
}

// Builds the menus first, then the tool strip and the pop-up, which reuse their actions. The
// strip's table calls cria as it is filled, and a braced list is evaluated in order, so the order
// of its entries is also the order of the TEC menu. "Legislação Completa" is inserted before
// "Informe" afterwards and so stays out of the strip.
void ComandosTEC::montaMenus()
{
    QMenuBar *barra = m_form.menuBar();
    // Null when the bar is still empty, in which case insertMenu appends. Both menus go before
    // this same action, so TEC ends up first and Ferramentas second.
    QAction *antes = barra->actions().value(0);
    // No mnemonics on these two: Alt+T is "Todas as ocorrências" and Alt+F "Regras", and every
    // letter of their names is some command's Alt key.
    auto *tec = new QMenu(QStringLiteral("TEC"), barra); // menus are owned by the bar
    tec->setObjectName(QStringLiteral("TEC1"));
    auto *ferramentas = new QMenu(QStringLiteral("Ferramentas"), barra);
    ferramentas->setObjectName(QStringLiteral("Ferramentas1"));
    barra->insertMenu(antes, tec);
    barra->insertMenu(antes, ferramentas);
    auto *fale = barra->addMenu(QStringLiteral("Fale Conosco"));
    fale->setObjectName(QStringLiteral("FaleConosco1"));
    auto *ajuda = barra->addMenu(QStringLiteral("Aj&uda"));
    ajuda->setObjectName(QStringLiteral("Ajuda2"));

    using C = ComandosTEC;
    // The tool strip shows the main ones under short captions.
    const std::pair<QAction *, const char *> faixa[] = {
        {cria(tec, "Historico1", "Histórico de Alíquotas Anteriores", "Alt+A", &C::HistoricoClick),
         "Histórico"},
        {cria(tec, "Moedas1", "Moedas", "Alt+B", &C::MoedasClick), "Moedas"},
        {cria(tec, "Calculo1", "Cálculo", "Alt+C", &C::pCalculo), "Cálculo"},
        {cria(tec, "Notas1", "Notas", "Alt+D", &C::NotasClick), "Notas"},
        {cria(tec, "Sumario1", "Sumário", "Alt+E", &C::SumarioClick), "Sumário"},
        {cria(tec, "Regras1", "Regras", "Alt+F", &C::RegrasClick), "Regras"},
        {cria(tec, "NESH1", "NESH", "Alt+G", &C::NESHClick), "NESH"},
        {cria(tec, "Legislacao1", "Legislação", "Alt+H", &C::LegislacaoClick), "Legislação"},
        {cria(tec, "Informe1", "Informe", "Alt+I", &C::InformeClick), "Informe"},
        {cria(tec, "ICMSRegional1", "ICMS Regional (RIcms)", "Alt+J", &C::ICMSRegionalClick),
         "RIcms"},
        {cria(tec, "Mensagens1", "Mensagens", "Alt+L", &C::MensagensClick), "Mensagens"},
        {cria(tec, "Dicas1", "Dicas", "Alt+M", &C::DicasClick), "Dicas"},
        {cria(tec, "Correlacoes1", "Correlações", "Alt+N", &C::CorrelacoesClick), "Correlações"},
        {cria(tec, "TecemIngles1", "Tec em Inglês", "Alt+O", &C::TecemInglesClick), "Inglês"},
        {cria(tec, "TecemEspanhol1", "Tec em Espanhol", "Alt+P", &C::TecemEspanholClick),
         "Espanhol"},
        {cria(tec, "Impressao1", "Impressão", "Alt+Q", &C::ImpressaoClick), "Imprimir"},
        {cria(tec, "Email1", "E-mail", "Alt+R", &C::EmailClick), "Email"},
        {cria(nullptr, "LegisCompl1", "Legis. Compl.", {}, &C::LegisComplClick), "Legis. Compl."},
        {cria(ferramentas, "BuscanoIndice1", "Busca no Índice", "F10", &C::BuscanoIndiceClick),
         "Índice"},
        {nullptr, nullptr}};
    // Items without a command of their own.
    tec->insertAction(acao(QStringLiteral("Informe1")),
                      cria(tec, "LegislacaoCompleta1", "Legislação Completa", "Alt+S"));
    cria(ferramentas, "ItemAnterior1", "Ítem Anterior", "F6", &C::ItemAnteriorClick);
    cria(ferramentas, "ProximoItem1", "Próximo Ítem", "F7", &C::ProximoItemClick);
    cria(ferramentas, "Favoritos1", "Favoritos", "F8", &C::FavoritosClick);
    cria(ferramentas, "Resumo1", "Resumo", "F9", &C::ResumoClick);
    cria(ferramentas, "ListarClassificado1", "Listar Posição, Subposição e Item Classificado",
         "Ctrl+F11", &C::ListarClassificadoClick);
    cria(ferramentas, "ListarPosicao1", "Listar Posição, SubPosição e Item", "Ctrl+F12",
         &C::ListarPosicaoClick);
    cria(ferramentas, "Calculadora1", "Calculadora", "Ctrl+F5", &C::CalculadoraClick);
    cria(ferramentas, "Calendario1", "Calendário", "Ctrl+F6", &C::CalendarioClick);
    // A hidden item: kept out of the menu, since a hidden action's key does nothing.
    cria(nullptr, "TECCompleta1", "TEC Completa", "Alt+F7", &C::TECCompletaClick);
    cria(ferramentas, "Recarregar1", "Recarregar", "F5");
    cria(ferramentas, "Configuracoes1", "Configurações", {}, &C::ConfiguracoesClick);
    cria(ferramentas, "Minimizar1", "Minimi&zar", "Ctrl+Alt+M", &C::MinimizarClick);
    QAction *sair = cria(ferramentas, "Sair1", "Sai&r", "Alt+F4", &C::SairClick);
    // This and the two keys below have no menu entry; they work from the window alone.
    cria(nullptr, "Esc1", "Esc", QStringLiteral("Esc"), &C::EscClick);
    cria(nullptr, "Capitulo1Anterior", "Linha de posição anterior", QStringLiteral("Ctrl+Up"),
         &C::Tipo1AnteriorClick);
    cria(nullptr, "Capitulo1Proximo", "Próxima linha de posição", QStringLiteral("Ctrl+Down"),
         &C::Tipo1ProximoClick);
    cria(fale, "Suporte1", "Suporte", {}, &C::SuporteClick);
    cria(fale, "Consultoria1", "Consultoria", {}, &C::ConsultoriaClick);
    // The contact captions of the installation, read each time the menu opens.
    QMenu *telefones = fale->addMenu(QStringLiteral("Telefones"));
    telefones->setObjectName(QStringLiteral("Telefones1"));
    // The submenu is the connection's context, so the handler ends with it and does not touch a
    // deleted menu.
    connect(fale, &QMenu::aboutToShow, telefones, [telefones] {
        telefones->clear();
        const QStringList legendas = ConfigSettings::Telefones();
        for (const QString &legenda : legendas)
            telefones->addAction(legenda);
        // Without captions the submenu is greyed instead of opening empty.
        telefones->setEnabled(!legendas.isEmpty());
    });
    cria(ajuda, "Ajuda1", "Ajuda", "F1", &C::AjudaClick);
    cria(ajuda, "Sobre1", "Sobre", "F2", &C::SobreClick);

    if (QFrame *strip = m_form.Panel3(); strip && strip->layout()) {
        auto botao = [&](QAction *acao, const QString &texto) {
            auto *b = new QToolButton(strip); // owned by the strip
            b->setObjectName(QStringLiteral("tb") + acao->objectName());
            // setDefaultAction copies the action's text and tooltip to the button, so the short
            // caption and the tooltip must be set after it.
            b->setDefaultAction(acao);
            b->setText(texto);
            b->setToolTip(acao->text());
            strip->layout()->addWidget(b);
        };
        for (const auto &[acao, texto] : faixa) {
            // Skips the null pair that closes the table.
            if (acao)
                botao(acao, QString::fromUtf8(texto));
        }
        // Position 0 is the "Ajuda" item with F1, the first one created in that menu.
        botao(ajuda->actions().value(0), QStringLiteral("Ajuda"));
        botao(sair, QStringLiteral("Sair"));
    }

    // The grid's pop-up menu.
    if (QTableView *grade = m_form.DBGrid1()) {
        QAction *adicionar = cria(nullptr, "AdicionaraosFavoritos1", "Adicionar aos Favoritos",
                                  QStringLiteral("Shift+F"), &C::AdicionarFavoritosClick);
        // Only in the grid: Shift+F elsewhere is a capital F being typed.
        m_form.removeAction(adicionar);
        // With this context the key fires only while the grid has the focus. cria had added the
        // action to the window, which is why it is taken off there first.
        adicionar->setShortcutContext(Qt::WidgetShortcut);
        // The grid's own actions make up its pop-up, so adding the action below is enough to show
        // it.
        grade->setContextMenuPolicy(Qt::ActionsContextMenu);
        grade->addAction(adicionar);
    }
}

// Runs a command and shows a TecError as a message over the window; the rest of the command is
// skipped. Other exceptions pass through. Code that must run even after a failure belongs after
// the call, as in MoedaDiaClick.
template <typename F> void ComandosTEC::protegido(F &&acao)
{
    try {
        acao();
    } catch (const TecError &error) {
        Dialogs::critical(&m_form, kTitulo, error.message());
    }
}

bool ComandosTEC::eventFilter(QObject *watched, QEvent *event)
{
    // A window can receive Show more than once. The flag is set before FormShow because a message
    // box there runs its own event loop.
    if (watched == &m_form && event->type() == QEvent::Show && !m_mostrado) {
        m_mostrado = true;
        FormShow();
    }
    if (watched == &m_form && event->type() == QEvent::Close) {
        if (!FormClose()) {
            // Ignoring the event keeps the window open, and returning true keeps the event from
            // reaching it.
            event->ignore();
            return true;
        }
    }
    return QObject::eventFilter(watched, event);
}

// Returns false when the user answers anything but Yes, which leaves the window open.
bool ComandosTEC::FormClose()
{
    m_form.Teste1Click();
    if (Dialogs::question(&m_form, kTitulo, QString::fromUtf8("Confirma Saída do Programa?")) !=
        QMessageBox::Yes)
        return false;
    QCoreApplication::quit();
    return true;
}

void ComandosTEC::EscClick()
{
    // The first Esc puts away the quick list; the next one closes the window, with its question.
    if (m_lista && m_lista->isVisible())
        m_lista->hide();
    else
        m_form.close();
}

// Expects the start dates from newest to oldest and returns the first that is not after `hoje`:
// with starts on the 12th, 9th and 2nd and today the 10th, that is index 1. When all lie in the
// future it returns the last, the oldest one, and for an empty list -1.
int ComandosTEC::CotacaoDoDia(const QList<QDate> &inicios, const QDate &hoje)
{
    for (int i = 0; i < int(inicios.size()); ++i)
        if (inicios[i].isValid() && inicios[i] <= hoje)
            return i;
    return int(inicios.size()) - 1;
}

// Counts from midnight of the DOU date and needs more than four full days: 01/03 is still current
// on 05/03 at 00:00 and outdated right after. A text that is not a dd/MM/yyyy date raises no
// warning.
bool ComandosTEC::DouDesatualizado(const QString &dou, const QDateTime &agora)
{
    const QDate data = QDate::fromString(dou.trimmed(), QStringLiteral("dd/MM/yyyy"));
    return data.isValid() && QDateTime(data, QTime(0, 0)).msecsTo(agora) > 4 * kDiaMs;
}

// Here five full days are enough: an end date of 10/03 is outdated from 15/03 at 00:00. An invalid
// date, as from an empty table, gives false.
bool ComandosTEC::CotacoesDesatualizadas(const QDate &dtfim, const QDateTime &agora)
{
    return dtfim.isValid() && agora.date() > dtfim &&
           QDateTime(dtfim, QTime(0, 0)).msecsTo(agora) >= 5 * kDiaMs;
}

void ComandosTEC::FormShow()
{
    m_dm.ModoEmail = false;
    protegido([this] {
        // Noted before the DOU is read: an update that falls between the two still differs from
        // the noted versions when TabelasAtualizadas next looks.
        m_versoesTabelas = ConfigSettings::VersoesTabelas();
        const QString dou = LeDou();
        if (QLabel *label = m_form.dou())
            label->setText(dou);
        if (DouDesatualizado(dou, QDateTime::currentDateTime()))
            Dialogs::warning(&m_form, kTitulo,
                             QStringLiteral("Sua TEC esta desatualizada DOU: %1").arg(dou));
    });
    // The other notices come once the window has been painted.
    if (m_avisosSegurados)
        m_avisosPendentes = true;
    else
        QTimer::singleShot(0, this, &ComandosTEC::CMFormSetup);
}

QString ComandosTEC::LeDou()
{
    // Row 6 of `system` holds the DOU date as text, in the form DouDesatualizado parses.
    return m_dm.dbt_tec()
        .value(QStringLiteral("SELECT conteudo FROM system WHERE cod = 6"))
        .toString();
}

// Refreshes the DOU label after the tables' versions change. The new versions are noted only once
// the label's text was read, so a failed read is tried again at the next change.
void ComandosTEC::TabelasAtualizadas()
{
    const QStringList versoes = ConfigSettings::VersoesTabelas();
    if (versoes == m_versoesTabelas)
        return;
    try {
        const QString dou = LeDou();
        if (QLabel *label = m_form.dou())
            label->setText(dou);
        m_versoesTabelas = versoes;
    } catch (const TecError &) {
        // The server is not back yet: the next change of the settings looks again.
    }
}

// Must come before the window's first show to have effect: FormShow then just notes that the
// notices are due, and LiberaAvisos starts them.
void ComandosTEC::SeguraAvisos()
{
    m_avisosSegurados = true;
}

void ComandosTEC::LiberaAvisos()
{
    m_avisosSegurados = false;
    // exchange clears the mark as it reads it, so a second call does not show the notices again.
    if (std::exchange(m_avisosPendentes, false))
        QTimer::singleShot(0, this, &ComandosTEC::CMFormSetup);
}

// Shows the later start-up notices in order: outdated quotations, then current messages, then the
// tip of the day. Messages take the place of the tip.
void ComandosTEC::CMFormSetup()
{
    m_form.repaint();
    protegido([this] {
        Connection &db = m_dm.dbt_tec();
        // The database's name decides two notices: with this one the quotations' age is not
        // checked, and only with it can the tip of the day open.
        const bool hospedada = BaseChamada(db, QStringLiteral("sardivadb"));
        if (!hospedada) {
            const QDate dtfim =
                db.value(QStringLiteral("SELECT MAX(dtfim) FROM codfator")).toDate();
            if (CotacoesDesatualizadas(dtfim, QDateTime::currentDateTime()))
                Dialogs::warning(
                    &m_form, kTitulo,
                    QString::fromUtf8(
                        "Sua TEC está desatualizada, atualize assim que for possivel."));
        }
        if (TFormMensagens::HaMensagemAtual(db, m_dm.CodigoCliente, QDate::currentDate())) {
            MensagensClick();
            // Leaves the lambda, and with it the tip below.
            return;
        }
        if (hospedada && TfrmDicaDoDia::ExibeAoIniciar(db))
            AbreDicas(0);
    });
}

void ComandosTEC::pCalculo()
{
    QApplication::setOverrideCursor(Qt::WaitCursor);
    // The minimised flag is dropped so that the window comes back visible; a maximised one comes
    // back maximised.
    const Qt::WindowStates antes = m_form.windowState() & ~Qt::WindowMinimized;
    m_form.showMinimized();
    // Two separate arguments, never one command line: the calculator reads them as they are.
    ExecAndWait(GetTecFolder() + QStringLiteral("Dravik"), {m_dm.CodigoCliente, m_dm.ChaveEstacao},
                kShowNormal);
    // Reached once the calculation program has ended, since ExecAndWait holds this method until
    // then.
    m_form.setWindowState(antes);
    m_form.show();
    m_form.activateWindow();
    QApplication::restoreOverrideCursor();
}

void ComandosTEC::HistoricoClick()
{
    // The label may be missing, and the history then gets an empty DOU text.
    const QLabel *dou = m_form.dou();
    protegido([&] { AbrirHistorico(m_dm, dou ? dou->text() : QString(), &m_form); });
}

void ComandosTEC::NotasClick()
{
    protegido([this] { NotasAliquota::AbrirNotasCapitulo(m_dm, &m_form); });
}

void ComandosTEC::SumarioClick()
{
    protegido([this] { NotasAliquota::AbrirSumario(m_dm, &m_form); });
}

void ComandosTEC::RegrasClick()
{
    protegido([this] { NotasAliquota::AbrirRegras(m_dm, &m_form); });
}

void ComandosTEC::NESHClick()
{
    protegido([this] { NotasAliquota::AbrirNesh(m_dm, &m_form); });
}

void ComandosTEC::LegislacaoClick()
{
    protegido([this] {
        TFormLegislacao FormLegislacao(m_dm, &m_form);
        FormLegislacao.exec();
    });
}

void ComandosTEC::ICMSRegionalClick()
{
    protegido([this] {
        TFormLegislacao FormLegislacao(m_dm, &m_form);
        // Called before exec, which does not return until the dialog closes.
        FormLegislacao.ICMSRegional();
        FormLegislacao.exec();
    });
}

void ComandosTEC::InformeClick()
{
    protegido([this] {
        TFormInforme FormInforme(m_dm, &m_form);
        FormInforme.exec();
    });
}

void ComandosTEC::MensagensClick()
{
    protegido([this] {
        TFormMensagens FormMensagens(m_dm, &m_form);
        FormMensagens.exec();
    });
}

void ComandosTEC::CorrelacoesClick()
{
    protegido([this] {
        TFormCorrelacaoNCM FormCorrelacaoNCM(m_dm, &m_form);
        // Gives the form the grid's current position before it opens.
        FormCorrelacaoNCM.SetNCM(m_dm.QTEC().field(QStringLiteral("posicao")).asString());
        FormCorrelacaoNCM.exec();
    });
}

// Opens the tariff in Spanish or English at the current position and, if the user leaves it on
// another one, moves the main window there. The flag sets title, table, help topic and language
// together, so they have to agree.
void ComandosTEC::AbreInternacional(bool espanhol)
{
    protegido([&] {
        const QString atual = m_dm.QTEC().field(QStringLiteral("posicao")).asString();
        QString escolhida;
        {
            TfrmInternacional frmInternacional(m_dm, &m_form);
            frmInternacional.SetTitulo(espanhol
                                           ? QStringLiteral("TARIFA EXTERNA COMUM - ESPANHOL")
                                           : QString::fromUtf8("TARIFA EXTERNA COMUM - INGLÊS"));
            frmInternacional.SetTabela(espanhol ? QStringLiteral("tec_espanhol")
                                                : QStringLiteral("tec_ingles"));
            frmInternacional.SetPosicao(atual);
            frmInternacional.SetCodAjuda(espanhol ? 86 : 85);
            frmInternacional.SetIdioma(espanhol ? 1 : 0);
            frmInternacional.exec();
            // Copied out because the form is destroyed at the end of this block, before the main
            // window moves.
            escolhida = frmInternacional.Posicao();
        }
        if (!escolhida.isEmpty() && escolhida != atual)
            m_form.RelocalizarPosicao(escolhida);
    });
}

void ComandosTEC::TecemInglesClick()
{
    AbreInternacional(false);
}

void ComandosTEC::TecemEspanholClick()
{
    AbreInternacional(true);
}

void ComandosTEC::CalculadoraClick()
{
    TCalculadora calculadora(&m_form);
    calculadora.exec();
}

// Finds the next line of tipo 1 from `atual` in the direction of `passo`, wrapping at both ends,
// without moving the dataset. Returns `atual` when no other line qualifies, the column is missing
// or `atual` is out of range.
int ComandosTEC::LinhaTipo1(const Dataset &qtec, int atual, int passo)
{
    const int total = qtec.recordCount();
    const int tipo = qtec.fieldIndex(QStringLiteral("tipo"));
    if (total == 0 || tipo < 0 || atual < 0 || atual >= total)
        return atual;
    for (int linha = (atual + passo + total) % total; linha != atual;
         linha = (linha + passo + total) % total)
        if (qtec.valueAt(linha, tipo).toInt() == 1)
            return linha;
    return atual;
}

void ComandosTEC::moveTipo1(int passo)
{
    protegido([&] {
        SqlDataset &qtec = m_dm.QTEC();
        if (!qtec.isActive() || qtec.isEmpty())
            return;
        // Record numbers start at 1 and LinhaTipo1 counts from 0, hence the shift here and back
        // below.
        const int atual = qtec.recNo() - 1;
        const int linha = LinhaTipo1(qtec, atual, passo);
        // Without another line of tipo 1 the record is not set again.
        if (linha != atual)
            qtec.setRecNo(linha + 1);
    });
}

void ComandosTEC::Tipo1AnteriorClick()
{
    moveTipo1(-1);
}

void ComandosTEC::Tipo1ProximoClick()
{
    moveTipo1(1);
}

// The tag tells the dialog how it was opened: 0 at start-up, 1 from the menu.
void ComandosTEC::AbreDicas(int tag)
{
    TfrmDicaDoDia frmDicaDoDia(m_dm, tag, &m_form);
    frmDicaDoDia.exec();
}

void ComandosTEC::DicasClick()
{
    protegido([this] { AbreDicas(1); });
}

void ComandosTEC::ConfiguracoesClick()
{
    {
        TfrmConfiguracao frmConfiguracao(&m_form);
        frmConfiguracao.exec();
    }
    // Runs after the dialog is destroyed, and whether or not it was confirmed.
    recarregaTEC();
}

// Reloads the tariff under the scope in the settings, then redraws the buttons for the line it
// lands on. The waiting notice lasts until the lambda ends.
void ComandosTEC::recarregaTEC()
{
    protegido([this] {
        m_form.Teste1Click();
        Aguarde espera(&m_form, QStringLiteral("Carregando a TEC"));
        // Another number leaves the scope as it is.
        const int exibe = ConfigSettings::Exibe();
        // Settings 0 to 2 give a starting parameter; otherwise the query's present parameter is
        // passed back in.
        m_dm.RecarregaEscopo(exibe >= 0 && exibe <= 2
                                 ? ParametroInicial(exibe)
                                 : m_dm.QTEC().param(QStringLiteral("param_posic")).toString());
        m_dm.RedrawBotoes();
    });
}

void ComandosTEC::ListarPosicaoClick()
{
    // The list exists only when the window has its grid.
    if (!m_lista)
        return;
    m_lista->Mostra(QStringLiteral("VELMORA - Listar Posição, Subposição e Item - ") +
                        QLatin1String(kNomeEditora),
                    TListaRapida::ListaPosicao(m_dm.QTEC()));
}

void ComandosTEC::ListarClassificadoClick()
{
    if (!m_lista)
        return;
    protegido([this] {
        const SqlDataset &qtec = m_dm.QTEC();
        // Built from the position and the number `c` of the grid's current line, so it follows the
        // selection.
        const auto itens = TListaRapida::ListaClassificada(
            m_dm.dbt_tec(), qtec.field(QStringLiteral("posicao")).asString(),
            int(qtec.field(QStringLiteral("c")).asInteger()));
        m_lista->Mostra(QString::fromUtf8("VELMORA - Listar Posição, Subposição e Item "
                                          "Classificado - ") +
                            QLatin1String(kNomeEditora),
                        itens);
    });
}

void ComandosTEC::ImpressaoClick()
{
    TRelTEC RelTEC(m_dm, &m_form);
    RelTEC.exec();
}

void ComandosTEC::EmailClick()
{
    // The print dialog serves for e-mail too. It is modal, so the flag stays up until it closes
    // and is back to false for the next printing.
    m_dm.ModoEmail = true;
    ImpressaoClick();
    m_dm.ModoEmail = false;
}

void ComandosTEC::LegisComplClick()
{
    AbreNoSistema(QUrl(QStringLiteral("http://%1/informe.html").arg(QLatin1String(kSiteEditora))),
                  &m_form, kTitulo);
}

void ComandosTEC::ItemAnteriorClick()
{
    protegido([this] { m_dm.QTEC().prior(); });
}

void ComandosTEC::ProximoItemClick()
{
    protegido([this] { m_dm.QTEC().next(); });
}

void ComandosTEC::FavoritosClick()
{
    TfrmFavoritos frmFavoritos(m_dm, &m_form);
    frmFavoritos.exec();
}

void ComandosTEC::MoedasClick()
{
    protegido([this] {
        TMoedas moedas(m_dm, &m_form);
        moedas.exec();
    });
}

void ComandosTEC::ResumoClick()
{
    protegido([this] {
        TFormResumoNovo resumo(m_dm, &m_form);
        resumo.exec();
    });
}

void ComandosTEC::MoedaDiaClick()
{
    protegido([this] {
        TfrmLocMoeda moeda(m_dm, &m_form);
        moeda.exec();
    });
    // Outside protegido, so the strip is refreshed even if the dialog failed.
    SelecionaMoedaRapida();
}

// Fills the strip with the chosen currency's quotation for today. It is cleared first, so a failed
// query or a currency without quotations leaves it empty instead of showing the previous one.
void ComandosTEC::SelecionaMoedaRapida()
{
    QLabel *faixa = m_form.Label4();
    if (!faixa)
        return;
    faixa->clear();
    protegido([&] {
        // Newest first, as CotacaoDoDia needs. Only ten rows are read: if all of them start in the
        // future, the oldest of the ten is shown.
        QSqlQuery q = m_dm.dbt_tec().select(
            QStringLiteral("SELECT codpais.descricao, codpais.codigo, codfator.fator, "
                           "codfator.dtini FROM codfator, codpais "
                           "WHERE codpais.cod = codfator.codpais AND codpais.codigo = ? "
                           "ORDER BY codfator.dtini DESC LIMIT 10"),
            {ConfigSettings::MoedaDoDia()});
        QList<QStringList> linhas;
        QList<QDate> inicios;
        while (q.next()) {
            // Both lists grow together, so the index found among the dates also picks the row.
            inicios << q.value(3).toDate();
            linhas << QStringList{q.value(0).toString(), q.value(1).toString(),
                                  q.value(2).toString(),
                                  inicios.last().toString(QStringLiteral("dd/MM/yyyy"))};
        }
        const int i = CotacaoDoDia(inicios, QDate::currentDate());
        if (i < 0)
            return;
        const QStringList &l = linhas[i];
        faixa->setText(l[0] + QStringLiteral("     ") + l[1] + QStringLiteral("  R$ ") + l[2] +
                       QStringLiteral("   ") + l[3]);
    });
}

void ComandosTEC::AdicionarFavoritosClick()
{
    protegido([this] {
        const SqlDataset &qtec = m_dm.QTEC();
        // Without a current line there is nothing to add.
        if (qtec.isEmpty() || qtec.recNo() == 0)
            return;
        bool novo = false;
        {
            // The block ends before the message below, so the wait cursor is gone by the time the
            // box opens.
            CursorEspera espera;
            novo = Favoritos::AdicionaDaTEC(m_dm.dbt_tec(),
                                            int(qtec.field(QStringLiteral("c")).asInteger()),
                                            qtec.field(QStringLiteral("posicao")).asString(),
                                            m_dm.ChaveEstacao, m_dm.CodigoCliente);
        }
        if (!novo)
            Dialogs::information(
                &m_form, kTitulo,
                QString::fromUtf8(
                    "Esta posição já se encontra cadastrada entre os seus favoritos."));
    });
}

void ComandosTEC::CalendarioClick()
{
    TFormCalendario calendario(&m_form);
    calendario.exec();
}

void ComandosTEC::TECCompletaClick()
{
    recarregaTEC();
}

void ComandosTEC::MinimizarClick()
{
    m_form.showMinimized();
}

void ComandosTEC::SairClick()
{
    // Goes through the close event, so the confirmation in FormClose is asked here too.
    m_form.close();
}

// Opens the index search, created at first use and kept afterwards, so a later call finds the same
// window. While it is visible a call does nothing, since it is already running its own loop.
void ComandosTEC::AbreIndice(const QString &texto)
{
    if (m_indice && m_indice->isVisible())
        return;
    if (!m_indice)
        m_indice = new TFrmBuscaIdx(m_dm, &m_form);
    // The search must start before exec, which blocks. An empty text leaves the window's search
    // alone.
    if (!texto.isEmpty())
        m_indice->Pesquisa(texto);
    m_indice->exec();
}

void ComandosTEC::BuscanoIndiceClick()
{
    AbreIndice();
}

void ComandosTEC::SuporteClick()
{
    TDMEmail::NovaMensagem(ConfigSettings::EmailSuporte());
}

void ComandosTEC::ConsultoriaClick()
{
    TDMEmail::NovaMensagem(ConfigSettings::EmailConsultoria());
}

void ComandosTEC::AjudaClick()
{
    // A false result means that topic 99 could not be shown.
    if (!ShowHelpTopic(m_dm.dbt_tec(), 99, &m_form))
        Dialogs::critical(&m_form, kTitulo,
                          QString::fromUtf8("Arquivo de ajuda não encontrado\r\nEntre em contato "
                                            "com o suporte\r\npara corrigir este erro\r\n") +
                              QLatin1String(kEmailSuporte));
}

void ComandosTEC::SobreClick()
{
    Connection &db = m_dm.dbt_tec();
    // The box frees itself when it closes.
    QPointer<TAboutBox> sobre = new TAboutBox(
        [&db](int cod, const QString &campo) -> QVariant {
            static const QStringList campos{QStringLiteral("conteudo"), QStringLiteral("OLE"),
                                            QStringLiteral("descricao")};
            // A column name cannot be bound as a value and goes into the statement as text, so
            // only the three listed names are accepted, in either letter case. The row number is
            // bound.
            if (!campos.contains(campo, Qt::CaseInsensitive))
                throw TecError(QStringLiteral("Campo desconhecido: ") + campo);
            return db.value(QStringLiteral("SELECT %1 FROM system WHERE cod = ?").arg(campo),
                            {cod});
        },
        &m_form);
    sobre->exec();
}
