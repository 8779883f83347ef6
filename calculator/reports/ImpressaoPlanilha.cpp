/*
 * Turns the open worksheet into finished report pages and hands them to the preview or to the mail
 * module. Estimativa calculates first, then prepares one report or a composite of two, and keeps
 * the pages as a shared pointer. Imprimir picks the destination from dm.ModoEmail once the pages
 * exist, which is why EnviarEmail just sets that flag and calls Imprimir. The preview function is
 * a single process-wide setting shared by all callers.
 */
#include "calculator/reports/ImpressaoPlanilha.h"

#include "calculator/Ampulheta.h"
#include "calculator/Dravik.h"
#include "calculator/reports/BandasEstimativa.h"
#include "calculator/reports/DadosEstimativa.h"
#include "calculator/reports/URelMultipla.h"
#include "calculator/reports/URelUnica3.h"
#include "calculator/reports/UntRelMultiplaComplemento.h"
#include "calculator/uDMCalculo.h"
#include "common/DataModuleEmail.h"
#include "common/WPPrvFrm.h"
#include "platform/Dialogs.h"
#include "platform/Error.h"
#include "platform/report/PageStore.h"
#include "platform/report/Report.h"

#include <exception>

namespace ImpressaoPlanilha {

namespace {

const QString Assunto = QStringLiteral("TEC - Planilha de Cálculo ");

Preview &preview()
{
    // Created on the first call and empty until SetPreview fills it; an empty function makes
    // Imprimir use MostraPreview.
    static Preview p;
    return p;
}

// The estimate's preview: the print preview window, maximised and fitted to the page.
void MostraPreview(std::shared_ptr<const report::PageStore> paginas, QWidget *parent)
{
    TWPPreviewDlg dialogo(parent);
    dialogo.Pages = std::move(paginas);
    dialogo.Caption = BandasEstimativa::Titulo;
    dialogo.WindowState = Qt::WindowMaximized;
    dialogo.ZoomMode = wpPvFullPage;
    dialogo.Execute();
}

// Sets the mail mode for its life.
class ModoEmail
{
public:
    // The destructor clears the flag on every way out, exceptions included, so a failed mailing
    // cannot turn the next print into a mail.
    explicit ModoEmail(TdmCalculo &dm) : m_dm(dm) { m_dm.ModoEmail = true; }
    ~ModoEmail() { m_dm.ModoEmail = false; }
    ModoEmail(const ModoEmail &) = delete;
    ModoEmail &operator=(const ModoEmail &) = delete;

private:
    TdmCalculo &m_dm;
};

bool Envia(std::shared_ptr<const report::PageStore> paginas)
{
    TDMEmail local;
    // The shared mail module is used when it exists; otherwise the local one serves this single
    // call and ends with it.
    TDMEmail &email = DMEmail ? *DMEmail : local;
    email.Setsubject(Assunto);
    email.Export1.setReport(std::move(paginas));
    return email.EnviaEmail();
}

} // namespace

// The data goes on the heap before any report is built, because the reports keep a reference to
// it.
Estimativa::Estimativa(TdmCalculo &dm, TipoPlanilha tipo)
    : m_dados(std::make_unique<DadosEstimativa>(CalculaEstimativa(dm, tipo)))
{
    if (tipo == TipoPlanilha::AdicaoUnica) {
        m_unica = std::make_unique<TqrUnica3>(*m_dados);
        m_unica->QuickRep().prepare();
        m_paginas = m_unica->QuickRep().sharedPages();
        return;
    }
    // The complement reads the footer text again for each page.
    m_multipla = std::make_unique<TqrMultipla>(*m_dados);
    m_complemento =
        std::make_unique<TQrRelMultiplaComplemento>(*m_dados, [&dm] { return LeRodape(dm); });
    m_composto = std::make_unique<report::CompositeReport>();
    // The order of addition is the page order: additions and summary first, complement last.
    m_composto->addReport(m_multipla->QuickRep());
    m_composto->addReport(m_complemento->QuickRep());
    m_composto->prepare();
    m_paginas = m_composto->sharedPages();
}

Estimativa::~Estimativa() = default;

bool Imprimir(TdmCalculo &dm, TipoPlanilha tipo, QWidget *parent)
{
    try {
        std::unique_ptr<Estimativa> estimativa;
        {
            // This scope ends the Ampulheta before the preview opens or the mail is sent, so it
            // covers the calculation alone.
            Ampulheta ampulheta;
            estimativa = std::make_unique<Estimativa>(dm, tipo);
        }
        if (dm.ModoEmail)
            return Envia(estimativa->Paginas());
        if (const Preview &p = preview())
            p(estimativa->Paginas(), parent);
        else
            MostraPreview(estimativa->Paginas(), parent);
        // Reaching this point means the preview was shown, whether or not the user printed from
        // it.
        return true;
    } catch (const TecError &e) {
        Dialogs::critical(parent, kTituloAplicacao, e.message());
    } catch (const std::exception &e) {
        Dialogs::critical(parent, kTituloAplicacao,
                          QStringLiteral("Não foi possível preparar a estimativa: ") +
                              QString::fromLocal8Bit(e.what()));
    }
    return false;
}

bool EnviarEmail(TdmCalculo &dm, TipoPlanilha tipo, QWidget *parent)
{
    ModoEmail modo(dm);
    return Imprimir(dm, tipo, parent);
}

Preview SetPreview(Preview p)
{
    return std::exchange(preview(), std::move(p));
}

} // namespace ImpressaoPlanilha
