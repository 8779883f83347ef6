#pragma once

#include "calculator/FormasPlanilha.h"

#include <functional>
#include <memory>

class QWidget;
class TdmCalculo;
class TqrUnica3;
class TqrMultipla;
class TQrRelMultiplaComplemento;
struct DadosEstimativa;
namespace report {
class CompositeReport;
class PageStore;
} // namespace report

// Printing and mailing the estimate of the open worksheet: what the worksheet forms'
// "&Imprimir" and "&E-mail" do once the form has put what it shows into the working rows.
// The worksheet is calculated first; when it cannot be, nothing is printed or mailed.
namespace ImpressaoPlanilha {

// The estimate of the open worksheet, calculated and generated into pages: the single-addition
// estimate, or the multi-addition estimate followed by its complement in one document.
class Estimativa
{
public:
    // Throws TecError when the worksheet cannot be calculated or read.
    Estimativa(TdmCalculo &dm, TipoPlanilha tipo);
    ~Estimativa();
    Estimativa(const Estimativa &) = delete;
    Estimativa &operator=(const Estimativa &) = delete;

    const DadosEstimativa &Dados() const { return *m_dados; }
    std::shared_ptr<const report::PageStore> Paginas() const { return m_paginas; }

private:
    std::unique_ptr<DadosEstimativa> m_dados;
    std::unique_ptr<TqrUnica3> m_unica;
    std::unique_ptr<TqrMultipla> m_multipla;
    std::unique_ptr<TQrRelMultiplaComplemento> m_complemento;
    std::unique_ptr<report::CompositeReport> m_composto;
    std::shared_ptr<const report::PageStore> m_paginas;
};

// "&Imprimir" (RxSpeedButton5 of both forms): calculates, then shows the estimate's preview,
// from which it prints; in mail mode (TdmCalculo::ModoEmail) mails it instead. Every failure
// is shown to the user; returns whether the preview was shown or the mail handed over.
bool Imprimir(TdmCalculo &dm, TipoPlanilha tipo, QWidget *parent);

// "&E-mail" (RxSpeedButton4 of the single form, RxSpeedButton7 of the multi form): Imprimir in
// mail mode, the estimate going as a PDF to a new message with the subject
// "TEC - Planilha de Cálculo ". The mail mode ends with it, whatever happens.
bool EnviarEmail(TdmCalculo &dm, TipoPlanilha tipo, QWidget *parent);

// The preview window; tests replace it. Returns the previous one (empty: the built-in one).
using Preview = std::function<void(std::shared_ptr<const report::PageStore>, QWidget *parent)>;
Preview SetPreview(Preview preview);

} // namespace ImpressaoPlanilha
