/*
 * Holds the text of the user guide and hands it out translated, with a way to find a section by
 * its id. `italianBook` builds the whole book in Italian; `chapters(texts)` takes such a book and
 * replaces its words with what the given tables return; `chapters()` does this once for the
 * current language and keeps the result. `find` turns a section id into a pair of indices. Ids are
 * left untranslated and translation does not reorder anything, so an id leads to the same place in
 * whatever language the book was made.
 */
#include "panels/guide_book.h"

#include "platform/localization.h"

namespace verdany {
namespace {

// The book in Italian, whose texts are the keys of the localization tables.
std::vector<GuideChapter> italianBook() {
    // The order of this list is part of the text: passages send the reader to chapters by number,
    // so "capitolo 5" relies on "Vasi e radici" being fifth, at index 4. Moving or inserting a
    // chapter means correcting those numbers, and passages that quote a section title, such as
    // «Girare la pianta», need the same care when a title changes. Each section is id, title, text
    // by position, and swapping two literals still compiles. Neighbouring literals are joined
    // without a space, so the space at the end of a line counts; "\n\n" starts a new paragraph
    // within one text.
    return {
        {.title = "Cos'è Verdany",
         .intro = "Verdany fa vivere piccole piante vere sulla tua Scrivania. Qui trovi cosa sono, dove "
                  "stanno e quando crescono.",
         .sections =
             {
                 {"verdany-scrivania", "Piante sulla Scrivania",
                  "Ogni pianta sta sulla Scrivania nel suo vaso, dove l'hai messa. Sta sopra lo sfondo e "
                  "sopra le icone del file manager, ma sotto le finestre aperte, su tutte le aree di "
                  "lavoro.\n\nLe piante non prendono il mouse: i clic passano attraverso, alle icone e allo "
                  "sfondo che stanno sotto. Per toccarle si apre il **Giardinaggio** (capitolo 2)."},
                 {"verdany-barra-menu", "L'icona nella barra dei menu",
                  "Su Linux l'icona di Verdany sta nell'area di notifica del pannello. Un clic apre e chiude "
                  "il **Giardinaggio**; il clic destro apre il menu: **Informazioni su Verdany**, "
                  "**Controlla "
                  "aggiornamenti…**, **Impostazioni…**, **Guida**, **Rivedi il primo avvio**, **Crediti** "
                  "ed **Esci da Verdany**. Fermando il puntatore sull'icona vedi quante piante hai e a che "
                  "giorno sono.\n\nSe il desktop non ha un'area di notifica (come GNOME senza estensioni), "
                  "avvia Verdany un'altra volta: la copia aperta mostra il suo menu accanto al puntatore."},
                 {"verdany-quando-crescono", "Quando crescono",
                  "Le piante crescono solo mentre Verdany è aperta e lo schermo è acceso. Alla velocità "
                  "**Naturale** passa un giorno della pianta ogni 8 ore di schermo acceso. A schermo spento, "
                  "con il salvaschermo o con il computer in sospensione il loro tempo si ferma, e riparte da "
                  "dove era.\n\nSe chiudi Verdany le piante restano come sono fino alla volta dopo. Per non "
                  "dimenticartene, nelle **Impostazioni** puoi farla aprire all'accesso (capitolo 11)."},
                 {"verdany-foglie", "Foglie che cadono e che ingialliscono",
                  "Circa una volta all'ora una foglia si stacca dalla cima di una pianta, scende dondolando "
                  "fino al vaso e dopo un momento sparisce; un Prunus in fiore lascia cadere un petalo. È "
                  "solo un saluto: la pianta non perde niente. Non succede mentre fai giardinaggio né a "
                  "schermo spento.\n\nLe foglie che ingialliscono davvero dicono che la pianta ha sete: "
                  "prima "
                  "le più vecchie e quelle in ombra diventano giallo-grigie, poi i bordi seccano e si fanno "
                  "marroni. Dalle acqua (capitolo 4)."},
             }},
        {.title = "Il giardinaggio",
         .intro = "Il giardinaggio è il momento in cui ti occupi delle piante: le tocchi, le curi, le "
                  "poti. Qui trovi come si apre e come si chiude, e che cosa c'è nella palette.",
         .sections =
             {
                 {"giardinaggio-aprire", "Aprire e chiudere",
                  "Il **Giardinaggio** si apre con un clic sull'icona di Verdany nel pannello. Lo schermo si "
                  "scurisce, le altre finestre si fanno da parte e le piante, con i vasi vuoti, si possono "
                  "toccare; accanto compare la palette.\n\nSi chiude con **Fine lavoro**, il primo tasto "
                  "della palette, con (Esc) o con un altro clic sull'icona: le piante tornano sulla "
                  "Scrivania "
                  "e le finestre al loro posto."},
                 {"giardinaggio-palette", "La palette",
                  "È la barra di vetro con le icone. I tasti sono divisi in gruppi da una linea sottile, "
                  "dall'alto:\n\n• **Fine lavoro**;\n• gli attrezzi, (1)–(6): Sposta, Acqua, Concime, "
                  "Forbici, Accetta, Rinvasa;\n• **Annulla** e **Nascondi foglie**;\n• i pannelli dei "
                  "vasi, delle nuove piante e delle tue piante;\n• la velocità, la Cura automatica e la "
                  "modalità Gentile;\n• (i), le finestrelle.\n\nAccanto alla barra trovi le schede delle "
                  "tue piante. Per spostare la palette trascinala per la barra: la ritrova dove l'hai "
                  "lasciata la volta dopo."},
                 {"giardinaggio-finestrelle", "Le finestrelle",
                  "Fermati un momento su un'icona e compare una finestrella: dice come si chiama, qual è il "
                  "suo tasto e a cosa serve. In fondo c'è **Guida ›**, che apre il capitolo giusto di "
                  "questa guida. La finestrella resta aperta mentre ci entri con il puntatore.\n\nIl tasto "
                  "(i) accende e spegne tutte le finestrelle: quando le sai a memoria puoi spegnerle. Il "
                  "tasto in fondo alla palette accanto a (i) apre l'indice di questa guida."},
                 {"giardinaggio-annulla", "Annulla",
                  "**Annulla** (Ctrl+Z) torna indietro di un lavoro alla volta: un taglio, un'annaffiata, il "
                  "concime, uno spostamento. Puoi premerlo più volte, un passo ogni volta.\n\nQuando la "
                  "pianta cresce di nuovo, i lavori fatti prima entrano nella sua storia e non si annullano "
                  "più."},
                 {"giardinaggio-foglie", "Nascondi foglie",
                  "**Nascondi foglie** (F) mostra solo il legno delle piante: i rami si vedono bene ed è "
                  "più facile scegliere dove tagliare. Premi di nuovo (F), o il tasto, e le foglie tornano "
                  "al loro posto.\n\nLe foglie non si perdono: sono solo nascoste alla vista."},
                 {"giardinaggio-zoom", "Zoom",
                  "Con la rotellina del mouse ti avvicini alle piante e ti allontani, attorno al punto dove "
                  "sta il puntatore; con il touchpad scorri tenendo premuto (Ctrl), o allarga due dita dove "
                  "il sistema lo permette. Si arriva fino a 8 volte.\n\nDa vicino sposti la vista scorrendo "
                  "con due dita sul touchpad, o trascinando un punto vuoto. Il tasto (0) torna alla vista "
                  "intera."},
                 {"giardinaggio-girare", "Girare la pianta",
                  "Con **Sposta** (1) tieni premuto il puntatore fermo su una pianta per un attimo, poi "
                  "muovilo a destra o a sinistra: la pianta gira su sé stessa con il suo vaso e la vedi da "
                  "un altro lato.\n\nSi girano tutte le specie tranne l'Edera, che cresce piatta."},
             }},
        {.title = "Gli attrezzi",
         .intro = "Sei attrezzi, in cima alla palette, si scelgono con un clic o con i tasti (1)–(6). "
                  "Il giardinaggio si apre sempre su Sposta.",
         .sections =
             {
                 {"attrezzi-sposta", "Sposta (1)",
                  "Trascina una pianta dal vaso o dal tronco: si sposta insieme al suo vaso, dove vuoi sulla "
                  "Scrivania. Allo stesso modo sposti i vasi vuoti; un vaso vuoto posato sulla palette si "
                  "toglie.\n\nUna pressione tenuta ferma per un attimo su una pianta la gira invece di "
                  "spostarla («Girare la pianta», capitolo 2). Con **Sposta** il tempo delle piante "
                  "continua a scorrere."},
                 {"attrezzi-acqua", "Acqua (2)",
                  "Tieni premuto sopra un vaso: l'annaffiatoio si inclina e versa finché non lasci. La "
                  "barretta azzurra della scheda sale mentre la pianta beve.\n\nUn vaso rotto non tiene più "
                  "l'acqua: rinvasa la pianta (capitolo 5)."},
                 {"attrezzi-concime", "Concime (3)",
                  "Tieni premuto sopra un vaso per versare il concime. La barretta marrone della scheda dice "
                  "quanto ne resta nel vaso; la pianta lo consuma mentre cresce.\n\nSenza concime la pianta "
                  "cresce piano («A cosa serve il concime», capitolo 4)."},
                 {"attrezzi-forbici", "Forbici (4)",
                  "Un clic su un ramo lo taglia in quel punto e il pezzo tagliato cade. Passando sopra la "
                  "pianta vedi il contorno di quello che taglieresti.\n\nCon le forbici in mano il tempo "
                  "delle piante si ferma, così la pianta non cresce mentre la poti; riparte quando cambi "
                  "attrezzo o chiudi il giardinaggio. Un taglio si toglie con **Annulla** (Ctrl+Z)."},
                 {"attrezzi-accetta", "Accetta (5)",
                  "Disegna una linea tenendo premuto, anche curva: al rilascio taglia tutti i rami che "
                  "attraversa, anche di più piante insieme. Con (Maiusc) premuto la linea è dritta.\n\nÈ "
                  "l'attrezzo per accorciare una pianta intera in un colpo solo. Anche con l'accetta in mano "
                  "il tempo si ferma."},
                 {"attrezzi-rinvasa", "Rinvasa (6)",
                  "Con **Rinvasa** pianta e vaso si prendono separati: la pianta dal tronco, con il contorno "
                  "verde, il vaso dal bordo, con il contorno bianco. Posa la pianta su un vaso vuoto, o "
                  "porta "
                  "un vaso vuoto sulla pianta: la pianta passa nel vaso nuovo.\n\nMentre rinvasi il tempo si "
                  "ferma. Un vaso nuovo lo prendi da **Vasi disponibili** (capitolo 5)."},
             }},
        {.title = "Cura e salute",
         .intro = "Come stanno le tue piante, come capirlo dalla scheda e cosa fare quando soffrono. Una "
                  "pianta curata con calma non ti darà pensieri.",
         .sections =
             {
                 {"cura-barre", "Le barre della scheda",
                  "Ogni scheda ha tre barrette. Quella azzurra è l'acqua che ha la pianta: annaffiala con "
                  "**Acqua** (2) prima che si svuoti. Quella marrone è il concime che resta nel vaso: si "
                  "aggiunge con **Concime** (3). La terza dice quanto le radici riempiono il vaso: quando è "
                  "piena il vaso si crepa (capitolo 5).\n\nFermati su una barretta e una finestrella ti dice "
                  "cosa misura."},
                 {"cura-sete", "Quando la pianta ha sete",
                  "Quando la barretta azzurra si svuota la pianta ha sete: le foglie ingialliscono, i bordi "
                  "seccano, i rami si piegano e la pianta smette di crescere. Se resta a secco a lungo perde "
                  "foglie e rami, e alla fine può morire.\n\nBasta annaffiarla con **Acqua** (2). Se temi di "
                  "dimenticartene, accendi la **Cura automatica** o la modalità **Gentile**."},
                 {"cura-concime", "A cosa serve il concime",
                  "Il concime è il cibo della pianta: con il concime nel vaso cresce piena e in fretta, "
                  "senza cresce piano e resta piccola. La pianta lo consuma a poco a poco, e la barretta "
                  "marrone della scheda scende.\n\nAggiungilo con **Concime** (3) quando la barretta è "
                  "bassa. Un vaso rotto non lo tiene più."},
                 {"cura-morte", "Se la pianta muore",
                  "Una pianta rimasta troppo a lungo senz'acqua muore: smette di crescere, le foglie seccano "
                  "e la sua scheda dice «Morta» in rosso.\n\nNon è perduta: sulla scheda compare il tasto "
                  "del **giardiniere**, che la fa ripartire. Se non la vuoi più puoi eliminarla con il "
                  "cestino della scheda."},
                 {"cura-giardiniere", "Il giardiniere",
                  "Sulla scheda di una pianta morta c'è **Chiama il giardiniere**. Dopo la tua conferma il "
                  "giardiniere taglia i rami secchi; dal ceppo rispunta un getto e la pianta riprende a "
                  "crescere, con la sua storia.\n\nSe la pianta è senza vaso o in un vaso rotto, il "
                  "giardiniere ti chiede prima di rinvasarla con **Rinvasa** (6)."},
                 {"cura-gentile", "Modalità Gentile",
                  "Con la modalità **Gentile** le piante non possono morire: se non le annaffi si vede che "
                  "hanno sete e senza concime crescono piano, ma non muoiono.\n\nLa accendi e la spegni dal "
                  "suo tasto nella palette, con una conferma. Vale per tutte le piante."},
                 {"cura-automatica", "Cura automatica",
                  "Con la **Cura automatica** accesa le piante si annaffiano e si concimano da sole: non "
                  "devi "
                  "più guardare le barrette.\n\nSpenta, l'acqua e il concime li dai tu. Un clic sul suo "
                  "tasto nella palette la accende o la spegne."},
             }},
        {.title = "Vasi e radici",
         .intro = "I vasi che puoi usare, come si riempiono le radici e cosa fare quando la pianta sta "
                  "stretta.",
         .sections =
             {
                 {"vasi-tipi", "I vasi",
                  "Ci sono sei vasi: piccolo, medio e grande in plastica nera, e piccolo, medio e grande in "
                  "terracotta. I cerchi di **Capienza** sulla scheda di ogni vaso dicono quanto ci sta: più "
                  "il vaso è grande, più a lungo ci stanno le radici.\n\nLi trovi nel pannello **Vasi "
                  "disponibili** della palette."},
                 {"vasi-scrivania", "Mettere un vaso sulla Scrivania",
                  "Apri **Vasi disponibili** e trascina un vaso sulla Scrivania: resta lì vuoto, pronto per "
                  "una pianta nuova (capitolo 6). Un vaso vuoto si sposta con **Sposta** (1), e posato sulla "
                  "palette si toglie.\n\nSe lo posi su una pianta, invece, la rinvasa in quel vaso, dopo una "
                  "conferma."},
                 {"vasi-radici", "Le radici riempiono il vaso",
                  "Sotto terra la pianta fa crescere le radici, e a poco a poco riempiono il vaso. L'ultima "
                  "barretta della scheda dice quanto è pieno.\n\nQuando il vaso è pieno le radici non ci "
                  "stanno più e il vaso si crepa: è il momento di un vaso più grande."},
                 {"vasi-crepa", "Il vaso si crepa e si rompe",
                  "Un vaso pieno di radici prima si crepa, e la barretta delle radici cambia colore; presto "
                  "si rompe. Un vaso rotto non tiene più né acqua né concime. Se il vaso va via del tutto "
                  "la pianta resta nella sua zolla, **Senza vaso**.\n\nIn ogni caso la cura è la stessa: "
                  "rinvasa la pianta in un vaso più grande (capitolo 5, «Rinvasare»)."},
                 {"vasi-rinvaso", "Rinvasare",
                  "Ci sono due modi. Con **Rinvasa** (6) prendi la pianta dal tronco e la posi su un vaso "
                  "vuoto della Scrivania, o porti un vaso vuoto sulla pianta. Oppure apri **Vasi "
                  "disponibili** e trascina un vaso direttamente sulla pianta, e confermi.\n\nLa pianta "
                  "passa "
                  "nel vaso nuovo con le sue radici e riprende a bere e a mangiare."},
             }},
        {.title = "Le piante",
         .intro = "Come si pianta una pianta nuova, che specie ci sono, come riconoscere e organizzare le "
                  "tue piante, e cosa succede quando sono tante.",
         .sections =
             {
                 {"piante-nuove", "Piantare una pianta nuova",
                  "Serve un vaso vuoto sulla Scrivania (capitolo 5). Poi apri **Nuove piante** nella palette "
                  "e trascina un germoglio nel vaso vuoto: la pianta nuova comincia da lì.\n\nDal primo "
                  "giorno cresce da sola, al ritmo che hai scelto; ricordati dell'acqua."},
                 {"piante-specie", "Le specie",
                  "Nel pannello **Nuove piante** ci sono sei specie: Latifoglia, Bonsai (ficus), Ficus, "
                  "Edera, Prunus e Abete. Ognuna cresce a modo suo: l'Edera piatta, arrampicandosi anche "
                  "sulle icone, il Prunus fiorendo più volte.\n\nI cerchi sulla scheda di ogni specie dicono "
                  "come si comporta («I cerchi delle schede»)."},
                 {"piante-cerchi", "I cerchi delle schede",
                  "Le schede dei pannelli hanno file di cinque cerchi, pieni, a metà o vuoti: più cerchi "
                  "pieni, di più. Sulla scheda di una specie: **Crescita**, quanto in fretta cresce; "
                  "**Acqua** e **Concime**, quanto ne chiede; **Radici**, quanto in fretta riempie il "
                  "vaso.\n\nSulla scheda di un vaso c'è la **Capienza**: quanto spazio ha per le radici."},
                 {"piante-prunus", "Il Prunus e la fioritura",
                  "Il Prunus fiorisce più volte nella sua vita, ogni 30 giorni o poco più. Prima i rami che "
                  "fioriranno perdono le foglie, poi i fiori si aprono, restano pieni un giorno o due e "
                  "cadono ai piedi dello schermo, mentre tornano le foglie.\n\nSe la pianta ha sete o muore, "
                  "la fioritura si interrompe."},
                 {"piante-schede", "Le schede delle piante",
                  "Accanto alla palette ogni pianta della Scrivania ha la sua scheda: il nome, che cambi con "
                  "un doppio clic, il giorno e le barrette. Un clic sulla scheda sceglie la pianta.\n\nSotto "
                  "ci sono i tasti: **Regala**, **Condividi**, **Time-lapse** e il cestino, che elimina la "
                  "pianta per sempre, con conferma. Una pianta morta ha anche il **giardiniere**."},
                 {"piante-ordine", "Davanti e dietro",
                  "Quando due piante si sovrappongono, una sta davanti all'altra. Per cambiare l'ordine "
                  "trascina la scheda della pianta in su o in giù nella colonna delle schede: più in alto "
                  "sta più davanti, più in basso più dietro."},
                 {"piante-da-parte", "Le tue piante: metterle da parte",
                  "Il pannello **Le tue piante** conserva le piante che non vuoi sulla Scrivania: trascinaci "
                  "una pianta e lascia la Scrivania con la sua foto. Mentre è da parte non cresce e non ha "
                  "sete.\n\nPer rimetterla, trascinala fuori dal pannello sulla Scrivania o in un vaso "
                  "vuoto: "
                  "riprende da dove era."},
                 {"piante-insieme", "Più piante insieme",
                  "Tutte le piante della Scrivania crescono nella stessa luce: ognuna fa ombra alle vicine e "
                  "si prende il suo spazio, così due piante vicine si contendono luce e spazio.\n\nPuoi "
                  "averne quante vuoi. Ogni pianta ha la sua scheda accanto alla palette, e la velocità e il "
                  "**Turbo** valgono per tutte insieme."},
             }},
        {.title = "Tempo e velocità",
         .intro = "Come passa il tempo per le tue piante, come cambiare il ritmo e come funziona il "
                  "**Turbo**.",
         .sections =
             {
                 {"tempo-ciclo", "Il giorno",
                  "Le piante crescono a piccoli passi: un giorno della pianta è fatto di due passi di "
                  "crescita. Fra un passo e l'altro la pianta si muove piano verso la forma del passo dopo, "
                  "così la vedi crescere.\n\nAlla velocità **Naturale** un passo dura 4 ore di schermo "
                  "acceso, un giorno 8. La scheda dice a che giorno è ogni pianta."},
                 {"tempo-velocita", "Le velocità",
                  "Il tasto della velocità nella palette apre la scelta: **Naturale** fa passare 1 giorno "
                  "ogni 8 ore di schermo acceso; **2×**, **4×** e **8×** 2, 4 e 8 giorni nello stesso "
                  "tempo. C'è anche il **Turbo**.\n\nLa velocità vale per tutte le piante e resta scelta "
                  "anche quando riapri Verdany."},
                 {"tempo-turbo", "Il Turbo: cos'è",
                  "Il **Turbo** fa passare 10 giorni in un minuto: la pianta cresce a vista d'occhio. Poi "
                  "torna da solo la velocità di prima.\n\nÈ un modo per vedere subito che cosa diventa una "
                  "pianta, o per recuperare qualche giorno."},
                 {"tempo-turbo-quando", "Quando si può usare",
                  "Il **Turbo** si può usare una volta ogni 24 ore. Quando non è ancora il momento, la "
                  "finestrella del suo tasto nella scelta della velocità dice fra quante ore torna "
                  "disponibile."},
                 {"tempo-turbo-conferma", "La domanda di conferma",
                  "Prima di partire il **Turbo** chiede conferma: le piante cresceranno molto in fretta, "
                  "quindi controlla che abbiano acqua e concime. Rispondi **Partiamo** per cominciare o "
                  "**Non "
                  "ora** per lasciar perdere.\n\nSe rinunci non perdi niente: il Turbo resta disponibile."},
                 {"tempo-turbo-durante", "Durante e dopo il Turbo",
                  "Mentre il **Turbo** corre, la finestrella del tasto della velocità dice quanti giorni "
                  "mancano. Le piante bevono e mangiano anche loro in fretta: tieni d'occhio le barrette, o "
                  "accendi la **Cura automatica**.\n\nAlla fine torna la velocità di prima. Se nel frattempo "
                  "scegli un'altra velocità, il Turbo si ferma subito."},
                 {"tempo-turbo-piante", "Turbo con più piante",
                  "Il **Turbo** vale per tutte le piante della Scrivania insieme: crescono tutte dei loro 10 "
                  "giorni nello stesso minuto. Le piante messe da parte in **Le tue piante** restano ferme."},
                 {"tempo-fermo", "Il segno del tempo fermo",
                  "Con **Forbici**, **Accetta** e **Rinvasa** in mano il tempo delle piante si ferma da "
                  "solo, "
                  "perché la pianta non cambi mentre lavori: il tasto della velocità lo dice con il segno "
                  "della **Pausa**.\n\nIl tempo riparte quando prendi un altro attrezzo o chiudi il "
                  "giardinaggio. Non si sceglie dalla velocità."},
                 {"tempo-primo-germoglio", "Il primo germoglio",
                  "Il primo germoglio, quello della guida del primo avvio (anche se la salti), parte più in "
                  "fretta: per 12 ore dopo la guida, senza contare il tempo a schermo spento, la velocità "
                  "**Naturale** va tre volte più veloce, e un giorno dura circa 2 ore e 40 minuti invece di "
                  "8, per circa 4 giorni e mezzo. Poi torna al ritmo Naturale.\n\nLa partenza veloce vale "
                  "per "
                  "tutte le piante che in quelle ore crescono alla velocità Naturale, non solo per il primo "
                  "germoglio; alle altre velocità non cambia niente. Non c'è niente da fare e l'app non lo "
                  "dice: serve a darti subito qualcosa da vedere."},
             }},
        {.title = "Luce e icone",
         .intro = "Le piante cercano la luce. Sulla Scrivania, la luce la tolgono anche le icone.",
         .sections =
             {
                 {"luce-ombra-icone", "Le icone fanno ombra",
                  "Le icone della Scrivania, con i loro nomi, fanno ombra alle piante: sotto un'icona la "
                  "luce "
                  "scende fino a un quarto. Le piante crescono verso la luce e girano intorno alle icone; "
                  "l'Edera ci si arrampica.\n\nVerdany legge dove stanno le icone dal file manager che "
                  "disegna la Scrivania: PCManFM, Caja o Nemo. Verdany lo rilegge ogni tanto: quando sposti "
                  "le icone, le piante se ne accorgono."},
                 {"luce-permesso-finder", "Il permesso del Finder",
                  "Su Linux non serve nessun permesso: Verdany legge la posizione delle icone dai file del "
                  "file manager che disegna la Scrivania (PCManFM, Caja o Nemo). La guida del primo avvio ti "
                  "chiede soltanto se le piante devono prendere la luce dalle icone, e dice quale Scrivania "
                  "ha trovato.\n\nGNOME non disegna icone sulla Scrivania e Xfce non dice dove stanno con "
                  "precisione: lì, e dove non c'è nessuna di queste Scrivanie, le piante crescono come su "
                  "una Scrivania sgombra."},
                 {"luce-attivare-spegnere", "Attivarla o spegnerla più tardi",
                  "Puoi cambiare idea quando vuoi: nelle **Impostazioni…**, dal menu dell'icona di Verdany, "
                  "c'è **Luce dalle icone**. Acceso, le icone fanno ombra; spento, le piante crescono come "
                  "se la Scrivania fosse sgombra."},
             }},
        {.title = "Time-lapse, foto e condivisione",
         .intro = "Ogni pianta tiene la sua storia: da lì puoi fare un breve video della sua crescita o "
                  "una foto, e mandarli a chi vuoi.",
         .sections =
             {
                 {"timelapse-aprire", "Aprire il time-lapse",
                  "Sulla scheda di una pianta il tasto **Time-lapse**, la cinepresa, apre il pannello del "
                  "video: l'anteprima della pianta com'è oggi e, accanto, le scelte. Il video parte dal "
                  "primo giorno della pianta e arriva a oggi.\n\nAnche una pianta messa da parte in **Le tue "
                  "piante** ha il suo time-lapse."},
                 {"timelapse-formato-durata", "Formato e durata",
                  "**Formato** sceglie la forma del video: **Verticale 9:16**, per il telefono, "
                  "**Orizzontale** o **Quadrato**. **Durata** sceglie quanti secondi dura: 5, 10, 15 o 25, "
                  "oppure scrivi tu un altro numero.\n\nSotto le scelte vedi quanti giorni passano in ogni "
                  "secondo."},
                 {"timelapse-sfondo-attrezzi", "Attrezzi, sfondo e icone",
                  "**Attrezzi** mostra nel video i lavori fatti sulla pianta: **Nessuno**, **Tagli** "
                  "(forbici, accetta, giardiniere e rinvaso) o **Tutti**, anche acqua e concime. "
                  "**Orologio** "
                  "mette in basso a destra un orologio con il giorno.\n\n**Sfondo** è un **Colore**, "
                  "un'**Immagine** (la tua Scrivania, un paesaggio di Verdany o una tua foto) o nessuno, per "
                  "un video trasparente. **Icone** aggiunge in alto a destra cartelle e documenti inventati, "
                  "anche con i nomi."},
                 {"timelapse-posizione", "Posizione e dimensione",
                  "Trascina la pianta nell'anteprima per spostarla nel video. **Dimensione pianta** la fa "
                  "più piccola o più grande; **Al centro** la rimette in mezzo alla misura di sempre.\n\nLe "
                  "scelte restano per il prossimo video."},
                 {"timelapse-lato", "Da che lato guardarla",
                  "**Lato** sceglie da dove si guarda la pianta: **Attuale**, dal lato di oggi; **Scegli "
                  "lato**, che giri solo per il video con le frecce (←) (→) a passi di 15° o con due "
                  "dita sull'anteprima; **Con rotazione**, che segue i giri fatti nel giardinaggio; **Giro "
                  "lento**, con la cinepresa che le gira piano intorno.\n\nLa pianta vera non cambia. "
                  "L'Edera, che è piatta, si vede sempre di fronte."},
                 {"timelapse-musica", "Musica",
                  "**Musica** mette sotto il video uno dei brani di Verdany, ripetuto quanto serve e sfumato "
                  "alla fine. **Ascolta** lo fa sentire prima di scegliere.\n\nLe foto restano mute."},
                 {"timelapse-crea", "Creare il video",
                  "**Crea…** chiede dove salvare il video, nella cartella Verdany dei tuoi Video, e poi lo "
                  "crea: vedi i fotogrammi fatti e quanto manca. Puoi chiudere il pannello, il video si "
                  "finisce lo stesso, e le piante intanto continuano a crescere.\n\nÈ un file H.264 (.mp4); "
                  "senza sfondo è un ProRes 4444 (.mov) trasparente, molto più pesante. Alla fine **Mostra "
                  "nel Finder** lo mostra nel file manager e **Condividi…** lo apre con un'altra "
                  "applicazione o lo copia."},
                 {"timelapse-foto", "Fare una foto",
                  "**Foto…** salva un'immagine PNG della pianta com'è oggi, con le stesse scelte del "
                  "video. Verdany ti chiede dove salvarla, nella cartella Verdany delle tue Immagini."},
                 {"timelapse-condividi", "Condividi dalla scheda",
                  "Il tasto **Condividi** della scheda apre un piccolo menu. **Foto** prepara una foto della "
                  "pianta e ti offre di aprirla con un'altra applicazione (**Apri con…**), di copiare il "
                  "file o il suo percorso, per incollarlo in una chat, o di mostrarlo nella sua cartella. "
                  "**Video…** apre il time-lapse.\n\nQuando scegli dove mandare la foto, il giardinaggio si "
                  "chiude."},
                 {"timelapse-firma", "La firma di Verdany",
                  "In basso a sinistra dei video e delle foto c'è la firma di Verdany. La casella **Firma "
                  "Verdany in basso a sinistra** la toglie o la rimette."},
             }},
        {.title = "Regalare una pianta",
         .intro = "Una pianta può partire da te e arrivare nel giardino di un amico, con tutta la sua "
                  "storia. Serve un account, ma non una password.",
         .sections =
             {
                 {"regalo-account", "Serve un account",
                  "Per regalare e ricevere piante entri con la tua email: scrivila nel pannello del regalo e "
                  "premi **Mandami il link**. Ti arriva una mail con un link; aprilo su questo computer e "
                  "Verdany ti fa entrare. Niente password.\n\nIl link vale per 15 minuti. Se non arriva, "
                  "controlla la posta indesiderata o chiedine un altro."},
                 {"regalo-regala", "Regalare",
                  "Sulla scheda della pianta premi **Regala**. Scrivi l'email di chi la riceve e, se vuoi, "
                  "un "
                  "messaggio: al massimo 300 caratteri e 6 righe, senza link. Poi confermi e la pianta vola "
                  "via.\n\nPuoi fare 4 regali ogni 24 ore. Una pianta di più di 64 MB non si può regalare."},
                 {"regalo-cosa-parte", "Cosa parte",
                  "Parte la pianta intera, con il suo vaso e tutta la sua storia, così anche chi la riceve "
                  "può farne il time-lapse. Da te non resta: non è più tua e non potrai più vederla, e il "
                  "regalo non si annulla.\n\nSe nessuno la ritira entro 10 giorni, la pianta torna a te."},
                 {"regalo-ricevere", "Chi la riceve",
                  "Chi riceve la pianta deve entrare con la stessa email a cui l'hai mandata. Verdany "
                  "controlla i regali all'avvio e poi ogni 6 ore, o subito dal link del regalo: la pianta "
                  "arriva con il suo nome, la sua storia e il messaggio.\n\nArriva sulla Scrivania, o fra le "
                  "piante messe da parte in **Le tue piante** quando non può stare sulla Scrivania."},
                 {"regalo-copie", "Se ne hai una copia",
                  "Una pianta vive in un solo giardino. Se ne avevi una copia, per esempio su un altro "
                  "computer con una copia delle tue piante, e l'hai regalata, quella copia non si apre più: "
                  "Verdany te lo dice, perché ora vive in un altro giardino."},
             }},
        {.title = "Impostazioni e aiuto",
         .intro = "Le impostazioni di Verdany, come ricevere gli aggiornamenti e dove trovare aiuto.",
         .sections =
             {
                 {"aiuto-dove", "Dove si trovano",
                  "Le impostazioni si aprono dal menu dell'icona di Verdany nel pannello, con "
                  "**Impostazioni…** (Ctrl+,). Da lì scegli anche la lingua, le finestrelle delle icone e "
                  "il registro per l'assistenza."},
                 {"impostazioni-accesso", "Apri Verdany all'accesso",
                  "Le piante crescono solo quando Verdany è aperta. Con **Apri Verdany all'accesso** acceso "
                  "Verdany si apre da sola quando entri nel tuo desktop: scrive per questo una voce nella "
                  "cartella autostart della tua configurazione, e la toglie quando lo spegni.\n\nSi può "
                  "accendere solo quando Verdany è un programma installato sul disco."},
                 {"impostazioni-luce", "Luce dalle icone",
                  "Con **Luce dalle icone** acceso le icone della Scrivania fanno ombra alle piante "
                  "(capitolo "
                  "8); spento, le piante crescono come se la Scrivania fosse sgombra. Cambiarlo rifà la luce "
                  "di tutte le piante."},
                 {"impostazioni-lingua", "Lingua",
                  "**Lingua** sceglie fra **Italiano**, **English** e **Come il sistema**. Dopo la conferma "
                  "Verdany si chiude e si riapre da sola nella lingua scelta; le piante non perdono niente."},
                 {"aiuto-segnalare", "Segnalare un problema",
                  "Se qualcosa non va, nelle **Impostazioni** premi **Esporta registro**: Verdany salva "
                  "nella "
                  "cartella Download un file zip con il suo registro e lo stato delle piante, senza la loro "
                  "storia, e te lo mostra. Mandalo all'assistenza insieme a due righe su cosa è successo."},
                 {"impostazioni-elimina-dati", "Elimina tutti i dati e disinstallazione",
                  "**Elimina tutti i dati di Verdany…**, in fondo alle **Impostazioni**, cancella dopo una "
                  "conferma le piante con la loro storia, le impostazioni, il registro e la voce dell'avvio "
                  "all'accesso; poi Verdany si chiude. Non si può annullare.\n\nPer togliere anche il "
                  "programma, disinstallalo con il gestore dei pacchetti del tuo sistema."},
                 {"aiuto-aggiornamenti", "Aggiornamenti",
                  "Su Linux Verdany si aggiorna con il gestore dei pacchetti del sistema, insieme agli altri "
                  "programmi: **Controlla aggiornamenti…** nel menu te lo ricorda. Le piante restano come "
                  "sono."},
                 {"aiuto-guida-faq", "Guida e crediti",
                  "Questa guida si apre dal menu dell'icona con **Guida**, dal tasto della guida nella "
                  "palette e da **Guida ›** nelle finestrelle, che porta alla sezione giusta. **Rivedi il "
                  "primo avvio** rifà la guida dei primi passi.\n\n**Crediti**, nello stesso menu, dice chi "
                  "fa Verdany, da dove viene il suo modello di crescita, la licenza d'uso e le licenze delle "
                  "librerie libere che usa."},
             }},
    };
}

}  // namespace

// The book in the current language, shared by whoever asks. The reference stays valid until the
// program ends, so a caller may keep it, or keep indices into it, without copying these long
// texts. The language is settled by the first call: later calls return the same book even if
// `Localization::current()` has come to give other tables by then. That fits the guide's own
// account of the language setting, where the program closes and opens again in the chosen
// language. Code that needs another language while running uses the overload that takes the
// tables.
const std::vector<GuideChapter>& GuideBook::chapters() {
    // The argument selects the other overload, so this is not a recursion. A static local is built
    // when control first reaches it, not at program start, so the localization is not asked for
    // before somebody wants the guide. The language guarantees a single construction even when two
    // threads arrive together: the second waits for the first. If building throws, nothing is kept
    // and the next call tries again. Being const, the shared book cannot be altered by one caller
    // under the eyes of another.
    static const std::vector<GuideChapter> book = chapters(Localization::current());
    // Returned by reference. A caller that writes `auto book = chapters()` makes a full copy of
    // all the chapters; `const auto&` avoids it.
    return book;
}

// Makes a new book in the language of the given tables and leaves the shared one alone, so books
// in two languages can exist side by side. The result belongs to the caller, who may change it
// freely. Each call builds and looks up everything again, over seventy sections with a title and a
// text each, which is why repeated reading should go through the overload without arguments.
// Structure, order and ids come out as in the Italian book; titles, introductions and texts are
// what the tables give.
std::vector<GuideChapter> GuideBook::chapters(const Localization& texts) {
    // Starts from fresh Italian text on each call, because the Italian words are the lookup keys.
    // The loop below overwrites them in place, so after it the keys are gone: an already
    // translated book could not be translated again into a third language by the same loop, since
    // the lookups would be made with translated words.
    std::vector<GuideChapter> book = italianBook();
    // The reference matters here and in the inner loop: with a plain `GuideChapter chapter` the
    // translations would go into a copy and the returned book would still be Italian.
    for (GuideChapter& chapter : book) {
        // The field is key and destination at once. The lookup is finished before the assignment,
        // so the key is still whole while it is being read. The key is the complete title: "Il
        // giardinaggio" is looked up as it stands, without a chapter number or an id to tell it
        // from the same words used elsewhere.
        chapter.title = texts.text(chapter.title);
        // The introduction is one entry, however many source lines it is spread over: the compiler
        // has joined the pieces by now. Breaking the lines in other places leaves the key alone,
        // but changing a letter, a space or a punctuation mark makes a new key, and the tables
        // have to be changed with it.
        chapter.intro = texts.text(chapter.intro);
        // Sections are translated where they stand. None is added, dropped or moved, and this is
        // what keeps a place found in one language valid in a book made in another.
        for (GuideSection& section : chapter.sections) {
            // `id` is deliberately absent from these assignments. In the section with the id
            // "attrezzi-acqua" the title "Acqua (2)" is replaced, while the id stays, so that
            // links written with it keep working in every language. A translated id could no
            // longer be found by `find`. The tool's key in the title is part of the looked-up
            // words too, so a change of that key means a change of the title here and in the
            // tables.
            section.title = texts.text(section.title);
            // The whole section is a single key, with its paragraph breaks, its bullets and the **
            // marks around names. Paragraphs are not looked up one by one, so a translation has to
            // supply the complete text, including its own breaks and marks; nothing is carried
            // over from the Italian. Chapter numbers inside the text are ordinary words as well,
            // so when a chapter moves they must be corrected in each translation, not just in the
            // Italian.
            section.text = texts.text(section.text);
        }
    }
    // A local returned by name is moved or built directly in the caller's place, so the strings
    // are not copied once more on the way out.
    return book;
}

// Searches whichever book it is given, the shared one or one made for other tables, and answers
// with indices rather than pointers. The pair therefore survives a copy of the book and also fits
// a translated one, as long as chapters and sections keep their order. Both indices count from 0:
// "attrezzi-acqua" gives chapter 2 and section 1, the second section of the chapter that the text
// calls the third. Code that shows the number to a reader has to add 1.
std::optional<GuideBook::Place> GuideBook::find(const std::vector<GuideChapter>& book,
                                                const std::string& id) {
    // A plain walk through the chapters is enough for a book of 72 sections and needs no index
    // that would have to be kept in step with it. The chapter cannot be told from the id's first
    // word: the last chapter holds ids beginning with "aiuto" and others beginning with
    // "impostazioni", so every chapter is a candidate. Counters are used instead of a range loop
    // because the positions are themselves the answer. An empty book skips the loop and ends in
    // the empty result.
    for (size_t c = 0; c < book.size(); ++c) {
        // Bound by reference, so the search does not copy each chapter's sections, texts included,
        // just to compare their ids.
        const std::vector<GuideSection>& sections = book[c].sections;
        // The comparison is exact, with case and full length: "tempo-turbo" gives chapter 6 and
        // section 2 and is not confused with "tempo-turbo-quando", which follows it. The first
        // match ends both loops at once, so if two sections shared an id the later one could not
        // be reached; a new section needs an id not yet used in any chapter, not merely in its
        // own. Titles are not compared, so a search by title finds nothing. A chapter without
        // sections is simply passed over.
        for (size_t s = 0; s < sections.size(); ++s)
            if (sections[s].id == id) return Place{.chapter = c, .section = s};
    }
    // An unknown id is an ordinary outcome, not an error: the caller must test the optional before
    // using the place. A first word alone, such as "cura", ends here too, because ids name
    // sections and chapters have none. The same happens to a link whose section has been renamed,
    // so the places that use an id have to change together with it.
    return std::nullopt;
}

}  // namespace verdany
