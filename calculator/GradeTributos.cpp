/*
 * Drives the controls that hold an addition's taxes and moves their values between screen, row and
 * calculation. User events reach the handlers through m_protege, which adjust the boxes and write
 * to the row m_item returns, if there is one. Tariff data enters through preencheDaTarifa and a
 * stored row through carrega; grava writes the grid back, and tributo, icms, acordo and margem
 * feed the calculation. Each tax line keeps two numbers, the visible valor and the hidden espelho,
 * and a box's "vermelho" property marks a rate awaiting confirmation. A save calls antesDeConferir
 * first and confereVermelhos after it.
 */
#include "calculator/GradeTributos.h"

#include "calculator/Controles.h"
#include "calculator/Dravik.h"
#include "calculator/LinhasTrabalho.h"
#include "calculator/calculo/Formatos.h"
#include "common/Tools.h"
#include "platform/Dialogs.h"
#include "platform/Error.h"
#include "platform/dataset/Dataset.h"

#include <QAbstractButton>
#include <QButtonGroup>
#include <QComboBox>
#include <QLabel>
#include <QLocale>
#include <QScopeGuard>

namespace {

QString texto(const Dataset &linha, const QString &coluna)
{
    return linha.field(coluna).asString();
}

// Two decimals with the separators of the default locale, so 12.5 reads "12,50" under Brazilian
// settings.
QString numero2(double valor)
{
    return calculo::textoNumero(valor, 2, calculo::Separadores::de(QLocale()));
}

} // namespace

using LinhasTrabalho::escreve;

// Fills the type lists and connects the controls. The row is asked for again at each event through
// m_item, so the handlers follow whichever addition is current and must accept a null one.
GradeTributos::GradeTributos(OpcoesTributo::Forma forma, const std::array<Linha, 4> &linhas,
                             Icms icms, Acordo acordo, std::function<Dataset *()> item,
                             Protege protege, QObject *parent)
    : QObject(parent), m_linhas(linhas), m_icms(icms), m_acordo(acordo), m_item(std::move(item)),
      m_protege(std::move(protege))
{
    for (const Linha &l : m_linhas) {
        // The lambdas keep this pointer, so it has to point into m_linhas, which lives as long as
        // the object; the constructor's parameter would be gone by the first event.
        const Linha *linha = &l;
        l.tipo->addItems(OpcoesTributo::entradas(l.imposto));
        connect(l.tipo, &QComboBox::activated, this,
                [this, linha] { m_protege([&] { TipoChange(*linha); }); });
        Controles::aoSair(l.tipo, [this, linha] { m_protege([&] { TipoExit(*linha); }); });
        // The exit step runs first because it settles whether the value box is open, and
        // digitaValor moves the focus only into an open box.
        Controles::aoEscolherNaLista(l.tipo, [this, linha] {
            m_protege([&] {
                TipoExit(*linha);
                digitaValor(linha->valor);
            });
        });
        Controles::aoSair(l.valor, [this, linha] { m_protege([&] { ValorExit(*linha); }); });
        // The entry form stores its IPI value at every change, also the program's own.
        if (forma == OpcoesTributo::Forma::EntradaAdicao &&
            l.imposto == OpcoesTributo::Imposto::IPI) {
            // Here the rate reaches the hidden box and PERCIPI without waiting for ValorExit, so a
            // setValor on this box made by other methods of the class also writes to the row.
            connect(l.valor, &CampoValor::alterado, this, [this, linha] {
                m_protege([&] {
                    linha->espelho->setValor(linha->valor->valor());
                    if (Dataset *i = m_item()) {
                        escreve(*i, QStringLiteral("PERCIPI"), linha->valor->valor());
                        i->post();
                    }
                });
            });
        }
    }
    m_icms.tipo->addItems(OpcoesTributo::entradasIcms());
    connect(m_icms.tipo, &QComboBox::activated, this,
            [this] { m_protege([&] { tipoICMSChange(); }); });
    Controles::aoSair(m_icms.tipo, [this] { m_protege([&] { tipoICMSExit(); }); });
    Controles::aoEscolherNaLista(m_icms.tipo, [this] {
        m_protege([&] {
            tipoICMSExit();
            digitaValor(m_icms.valor);
        });
    });
    Controles::aoSair(m_icms.valor, [this] { m_protege([&] { ValorIcmsExit(); }); });
    // A change of option toggles two buttons, the old one off and the new one on; only the one
    // being checked is handled, so ACORDOSClick runs once per change.
    connect(m_acordo.grupo, &QButtonGroup::idToggled, this, [this](int, bool marcado) {
        if (marcado)
            m_protege([&] { ACORDOSClick(); });
    });
}

// -------------------------------------------------------------------------------------------
// Handlers

void GradeTributos::TipoChange(const Linha &l)
{
    const int escolhido = Controles::escolha(l.tipo);
    // trocaTipo may refuse the choice and answer with another code; the list is then set to that
    // code, so the estadoDoValor call below judges the type really in force. The row is not
    // written until TipoExit.
    const auto e = OpcoesTributo::trocaTipo(l.imposto, escolhido, l.tec->text(), l.valor->valor());
    if (e.codigo != escolhido)
        Controles::indice(l.tipo, e.codigo);
    l.valor->setValor(e.valor);
    // Opened at once, so that Tab after a choice made with the arrow keys reaches the box.
    estadoDoValor(l);
}

// Settles the type: saiTipo gives the rate that goes with it from the tariff text and the typed
// value, and both the visible and the hidden box take that rate. Only the TIPO column is written
// here, without a post; ValorExit writes PERC and posts.
void GradeTributos::TipoExit(const Linha &l)
{
    const int codigo = Controles::escolha(l.tipo);
    const double valor = OpcoesTributo::saiTipo(l.imposto, codigo, l.tec->text(), l.valor->valor());
    estadoDoValor(l);
    l.valor->setValor(valor);
    l.espelho->setValor(valor);
    if (Dataset *i = m_item())
        escreve(*i, QStringLiteral("TIPO") + QLatin1String(l.sufixo), codigo);
}

// A choice made in the open list is complete: what is typed next goes to the value it asks for.
void GradeTributos::digitaValor(CampoValor *valor)
{
    // A read-only box means the type supplies the rate itself, or the ICMS is immune, so there is
    // nothing to type and the focus stays where it is.
    if (!valor->isReadOnly())
        valor->setFocus();
}

// Copies the visible rate to the hidden box and to the row, then posts, which also stores a TIPO
// left unposted by TipoExit.
void GradeTributos::ValorExit(const Linha &l)
{
    // Leaving a red box confirms its rate, whatever it holds.
    confirma(l.valor);
    estadoDoValor(l);
    l.espelho->setValor(l.valor->valor());
    if (Dataset *i = m_item()) {
        escreve(*i, QStringLiteral("PERC") + QLatin1String(l.sufixo), l.valor->valor());
        i->post();
    }
}

void GradeTributos::tipoICMSChange()
{
    // An immune ICMS has no rate, so its box drops to 0 as soon as the type is picked, before
    // ajustaIcms locks it.
    if (OpcoesTributo::icmsImune(Controles::escolha(m_icms.tipo)))
        m_icms.valor->setValor(0);
    ajustaIcms();
}

void GradeTributos::tipoICMSExit()
{
    const int codigo = Controles::escolha(m_icms.tipo);
    // The red mark has to go together with the rate: the box is about to become read-only, and a
    // mark left on it would still be counted by algumVermelho and hold up the save.
    if (OpcoesTributo::icmsImune(codigo)) {
        m_icms.valor->setValor(0);
        pintaVermelho(m_icms.valor, false);
    }
    ajustaIcms();
    if (Dataset *i = m_item())
        escreve(*i, QStringLiteral("TIPOICMS"), codigo);
}

void GradeTributos::ValorIcmsExit()
{
    confirma(m_icms.valor);
    ajustaIcms();
    if (Dataset *i = m_item()) {
        escreve(*i, QStringLiteral("PERCICMS"), m_icms.valor->valor());
        i->post();
    }
}

// The button id decides what the shared margin box means: 1 to 3 show it as a preference margin, 4
// as a rate, and another id hides it with its label. Id 2, for example, gives "Marg. Pref.:".
// Hiding does not clear the number, so margem still returns it.
void GradeTributos::ACORDOSClick()
{
    const int acordo = m_acordo.grupo->checkedId();
    const bool margem = acordo >= 1 && acordo <= 3;
    const bool aliquota = acordo == 4;
    m_acordo.margem->setVisible(margem || aliquota);
    m_acordo.rotulo->setVisible(margem || aliquota);
    if (margem)
        m_acordo.rotulo->setText(QStringLiteral("Marg. Pref.:"));
    else if (aliquota)
        m_acordo.rotulo->setText(QStringLiteral("Alíquota:"));
    else if (QAbstractButton *b = m_acordo.grupo->checkedButton())
        b->setFocus();
}

// -------------------------------------------------------------------------------------------
// State of the boxes

bool GradeTributos::vermelho(const CampoValor *campo)
{
    return campo->property("vermelho").toBool();
}

// Painting a box red also opens it for typing and for Tab, since the user has to reach it to
// confirm the rate. Removing the red does not lock it again; estadoDoValor and ajustaIcms decide
// that from the type.
void GradeTributos::pintaVermelho(CampoValor *campo, bool vermelho)
{
    campo->setProperty("vermelho", vermelho);
    campo->setStyleSheet(vermelho ? QStringLiteral("background-color: rgb(255, 0, 0);")
                                  : QString());
    if (vermelho) {
        campo->setReadOnly(false);
        campo->setFocusPolicy(Qt::StrongFocus);
    }
}

// The user leaving a red box confirms its rate; a save moving the caret away before its checks
// confirms only a rate the user typed there.
void GradeTributos::confirma(CampoValor *campo)
{
    if (!m_gravando || campo->isModified())
        pintaVermelho(campo, false);
}

// Moving the caret can fire the exit handlers, and these reach confirma, so m_gravando must be set
// while moveFoco runs. The guard clears it even when moveFoco throws; left set, it would keep
// later ordinary exits from confirming an untouched red rate.
void GradeTributos::antesDeConferir(const std::function<void()> &moveFoco)
{
    m_gravando = true;
    const auto fim = qScopeGuard([this] { m_gravando = false; });
    moveFoco();
}

bool GradeTributos::algumVermelho() const
{
    for (const Linha &l : m_linhas)
        if (vermelho(l.valor))
            return true;
    return vermelho(m_icms.valor);
}

bool GradeTributos::confereVermelhos(QWidget *janela) const
{
    if (!algumVermelho())
        return true;
    Dialogs::critical(janela, kTituloAplicacao,
                      QStringLiteral("ATENÇÃO\rPor favor, confirme o valor das aliquotas em "
                                     "vermelho."));
    return false;
}

// The value box is the user's to type exactly when the tax is not the tariff's rate.
void GradeTributos::estadoDoValor(const Linha &l)
{
    const bool tec = Controles::escolha(l.tipo) == OpcoesTributo::AliquotaTec;
    l.valor->setReadOnly(tec);
    // ClickFocus takes the box out of the Tab order yet still lets a click select its text. A
    // tariff rate needs no confirmation, so the red goes too.
    l.valor->setFocusPolicy(tec ? Qt::ClickFocus : Qt::StrongFocus);
    if (tec)
        pintaVermelho(l.valor, false);
}

// Locks the ICMS box only for an immune type. Unlike estadoDoValor it leaves the red mark alone,
// so callers clear it where needed.
void GradeTributos::ajustaIcms()
{
    const bool imune = OpcoesTributo::icmsImune(Controles::escolha(m_icms.tipo));
    m_icms.valor->setReadOnly(imune);
    m_icms.valor->setFocusPolicy(imune ? Qt::ClickFocus : Qt::StrongFocus);
}

// -------------------------------------------------------------------------------------------
// Filling and storing

void GradeTributos::limpa(bool tiposIniciais)
{
    for (const Linha &l : m_linhas) {
        l.espelho->setValor(0);
        l.tec->setText(QStringLiteral("0,00"));
        l.valor->setValor(0);
        if (tiposIniciais)
            Controles::indice(l.tipo, 0);
        // Runs after the type is reset, because the lock depends on the type now selected.
        estadoDoValor(l);
    }
    m_icms.tec->setText(QStringLiteral("0,00"));
    m_icms.valor->setValor(0);
    if (tiposIniciais) {
        Controles::indice(m_icms.tipo, 0);
        ajustaIcms();
    }
}

// Leaves the types and the visible value boxes as they are; the hidden rate at 0 is what tributo
// then hands over as the tariff's rate.
void GradeTributos::limpaTec()
{
    for (const Linha &l : m_linhas) {
        if (l.imposto == OpcoesTributo::Imposto::II || l.imposto == OpcoesTributo::Imposto::IPI) {
            l.espelho->setValor(0);
            l.tec->setText(QStringLiteral("0,00"));
        }
    }
}

// Sets only the label and the hidden rate. The label matters to a later preencheDaTarifa, which
// keeps the II text shown here when the line's convergence code has no row.
void GradeTributos::mostraIIeIPI(double ii, double ipi)
{
    for (const Linha &l : m_linhas) {
        if (l.imposto == OpcoesTributo::Imposto::II || l.imposto == OpcoesTributo::Imposto::IPI) {
            const double valor = l.imposto == OpcoesTributo::Imposto::II ? ii : ipi;
            l.espelho->setValor(valor);
            l.tec->setText(numero2(valor));
        }
    }
}

// For each tax, reads the rate text of the tariff line, chooses the type, and puts label, type and
// rate into both the controls and the item row. An II line with a convergence code takes its rate
// from there instead.
void GradeTributos::preencheDaTarifa(const Dataset &tec, const Convergencia &convergencia,
                                     Dataset &item)
{
    for (const Linha &l : m_linhas) {
        // In the tariff table the COFINS column is spelled CONFINS, while the item row's columns
        // use the line's suffix.
        QString rotulo =
            texto(tec, l.imposto == OpcoesTributo::Imposto::COFINS ? QStringLiteral("CONFINS")
                                                                   : QLatin1String(l.sufixo));
        OpcoesTributo::AliquotaDaTec aliquota = OpcoesTributo::aliquotaDaTec(l.imposto, rotulo);
        bool mudaTipo = true;
        const QString conv = texto(tec, QStringLiteral("Conv")).trimmed();
        if (l.imposto == OpcoesTributo::Imposto::II && !conv.isEmpty()) {
            // The rate follows this year's convergence; a blank one the line's own text. The
            // type stays as it is unless the rate must be typed.
            aliquota = {0, false};
            try {
                if (const auto valor = convergencia(conv)) {
                    const QString v =
                        Alltrim(*valor).isEmpty() ? texto(tec, QStringLiteral("OBSEX")) : *valor;
                    aliquota = OpcoesTributo::aliquotaDaTec(l.imposto, v);
                    rotulo = numero2(aliquota.valor);
                } else {
                    rotulo = l.tec->text();
                }
            } catch (const TecError &) {
                rotulo = numero2(0);
            }
            // Only a text that gives no usable rate forces the type, to AliquotaDigitada with a
            // red box; otherwise the user's current II type is kept.
            mudaTipo = aliquota.digitar;
        }
        l.tec->setText(rotulo);
        if (mudaTipo) {
            Controles::indice(l.tipo, aliquota.digitar ? OpcoesTributo::AliquotaDigitada
                                                       : OpcoesTributo::AliquotaTec);
            estadoDoValor(l);
            // Comes after estadoDoValor, so that a rate to be typed ends up red and open.
            pintaVermelho(l.valor, aliquota.digitar);
        }
        const QString sufixo = QLatin1String(l.sufixo);
        escreve(item, QStringLiteral("TEC") + sufixo, rotulo);
        escreve(item, QStringLiteral("PERC") + sufixo, aliquota.valor);
        // Read from the list rather than from aliquota, since a convergence rate may have left the
        // earlier type in place.
        escreve(item, QStringLiteral("TIPO") + sufixo, Controles::escolha(l.tipo));
        l.espelho->setValor(aliquota.valor);
        l.valor->setValor(aliquota.valor);
    }
    m_icms.tec->setText(texto(tec, QStringLiteral("ICMS")));
    pintaVermelho(m_icms.valor, true); // the state's rate is the user's to type
}

// PERC goes into both the visible and the hidden box, so either source gives grava the stored
// rate. The type is set before estadoDoValor, which reads it to lock or open the box.
void GradeTributos::carrega(const Dataset &i)
{
    for (const Linha &l : m_linhas) {
        const QString sufixo = QLatin1String(l.sufixo);
        l.tec->setText(texto(i, QStringLiteral("TEC") + sufixo));
        const double perc = i.field(QStringLiteral("PERC") + sufixo).asFloat();
        l.valor->setValor(perc);
        l.espelho->setValor(perc);
        Controles::indice(l.tipo, int(i.field(QStringLiteral("TIPO") + sufixo).asInteger()));
        estadoDoValor(l);
    }
    m_icms.tec->setText(texto(i, QStringLiteral("TECICMS")));
    m_icms.valor->setValor(i.field(QStringLiteral("PERCICMS")).asFloat());
    Controles::indice(m_icms.tipo, int(i.field(QStringLiteral("TIPOICMS")).asInteger()));
    ajustaIcms();
}

// Chooses each PERC figure: the calculation's own when given, otherwise the hidden rate for a
// tariff type and the visible box for the others. With a hidden rate of 14 and 10 in the box, a
// tariff type stores 14 and a typed one 10.
void GradeTributos::grava(Dataset &i, const std::optional<calculo::AliquotasUsadas> &usadas) const
{
    // Paired with m_linhas by position through n, so the lines must be passed to the constructor
    // in the order II, IPI, PIS, COFINS.
    const double calculadas[] = {usadas ? usadas->ii : 0, usadas ? usadas->ipi : 0,
                                 usadas ? usadas->pis : 0, usadas ? usadas->cofins : 0};
    int n = 0;
    for (const Linha &l : m_linhas) {
        const QString sufixo = QLatin1String(l.sufixo);
        const int tipo = Controles::escolha(l.tipo);
        escreve(i, QStringLiteral("TEC") + sufixo, l.tec->text());
        escreve(i, QStringLiteral("TIPO") + sufixo, tipo);
        const double figura = usadas                               ? calculadas[n]
                              : tipo == OpcoesTributo::AliquotaTec ? l.espelho->valor()
                                                                   : l.valor->valor();
        escreve(i, QStringLiteral("PERC") + sufixo, figura);
        ++n;
    }
    escreve(i, QStringLiteral("TECICMS"), m_icms.tec->text());
    escreve(i, QStringLiteral("TIPOICMS"), Controles::escolha(m_icms.tipo));
    // ICMS has no hidden box, so without calculated figures its visible box is the only source.
    escreve(i, QStringLiteral("PERCICMS"), usadas ? usadas->icms : m_icms.valor->valor());
}

// -------------------------------------------------------------------------------------------
// Into the calculation

calculo::Tributo GradeTributos::tributo(const Linha &l) const
{
    calculo::Tributo r;
    r.tipo = calculo::tipoTributo(Controles::escolha(l.tipo))
                 .value_or(calculo::TipoTributo::AliquotaTec);
    // A red value box holds a rate nobody has confirmed: the tax has no rate until it is typed.
    if (vermelho(l.valor) && r.tipo != calculo::TipoTributo::Imunidade)
        return r;
    r.tec = l.espelho->valor();
    r.digitado = l.valor->valor();
    return r;
}

calculo::Icms GradeTributos::icms() const
{
    calculo::Icms r;
    r.tipo =
        calculo::tipoIcms(Controles::escolha(m_icms.tipo)).value_or(calculo::TipoIcms::Aliquota);
    // The same rule as in tributo: an unconfirmed rate is left out, unless the type is immunity.
    if (!vermelho(m_icms.valor) || r.tipo == calculo::TipoIcms::Imunidade)
        r.aliquota = m_icms.valor->valor();
    return r;
}

// An id with no matching agreement counts as Nenhum.
calculo::Acordo GradeTributos::acordo() const
{
    return calculo::acordo(m_acordo.grupo->checkedId()).value_or(calculo::Acordo::Nenhum);
}

// Returns the box whatever the agreement, so read it together with acordo: under option 4 the
// number is a rate, not a margin.
double GradeTributos::margem() const
{
    return m_acordo.margem->valor();
}
