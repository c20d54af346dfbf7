#include "app/usage.h"

#include <cstring>

#include "base/version.h"

#ifndef ZOKA_VERSION
#define ZOKA_VERSION "dev"
#endif

std::string usage_text() {
  return R"(Usage :
  zoka                          session interactive ; le modem est initialisé
  zoka MOT                      session interactive sans initialisation du modem
  zoka [ÉMULATION] ADRESSE      appelle ADRESSE sur le port de la ligne, sans
                                initialisation du modem :
                                telnet://HÔTE[:PORT], HÔTE:PORT (telnet),
                                ssh://[UTILISATEUR@]HÔTE[:PORT],
                                rlogin://[UTILISATEUR@]HÔTE[:PORT],
                                ws://HÔTE[:PORT]/CHEMIN, wss://...
  zoka ÉMULATION [MOT]          démarre dans cette émulation (pour cette session) :
                                --ansi, --tty, --videotex ou --qnx
  zoka -N VITESSE FORMAT        terminal auxiliaire sur COM N (1 à 4) :
                                VITESSE 1200 à 230400, FORMAT N ou 8 (8N1),
                                E ou 7 (7E1) ; "/N" vaut "-N"
  zoka SEND XMODEM|YMODEM|ZOK FICHIER
                                envoi de fichiers sans terminal (ZOK : jokers) ;
                                code de sortie 0 tout est envoyé et reçu,
                                2 commande incomplète ou protocole inconnu,
                                3 fichier introuvable, 4 transfert raté,
                                interrompu ou non confirmé par le récepteur
  zoka --import-phonebook FICHIER
                                ajoute à l'annuaire du modem les entrées d'une liste
                                au format de SyncTERM (Telnet, SSH, RLogin, Raw), sans doublon
  zoka --help | --version

Touches : ALT-Z aide, ALT-S configuration, ALT-X fin,
          ALT-O enregistre la session (ou l'arrête).

Ports série : ZOKA_COM1 à ZOKA_COM4 choisissent ce qui est branché sur chaque port
  modem (par défaut)            modem Hayes intégré ; ATD hôte[:port] ou un numéro
                                de l'annuaire ZOKA_PHONEBOOK
                                (par défaut ~/.config/zoka/phonebook)
  /dev/ttyS0, tty:/dev/ttyUSB0  un vrai port série
  telnet:HÔTE:PORT              une connexion telnet ouverte au départ
  tcp:HÔTE:PORT                 une connexion TCP brute ouverte au départ
  listen:[ADRESSE:]PORT         attend un appel TCP (127.0.0.1 par défaut)
  ssh:[UTILISATEUR@]HÔTE[:PORT] un shell SSH (clé d'hôte vérifiée)
  rlogin:[UTILISATEUR@]HÔTE[:PORT]
                                une connexion rlogin (port 513)
  ws://HÔTE[:PORT]/CHEMIN       un WebSocket (wss:// : certificat vérifié)
  pty                           un pseudo-terminal (son chemin est affiché,
                                et rappelé par l'aide ALT-Z)
  pty:LIEN                      le même, nommé aussi par le lien symbolique LIEN
  exec:COMMANDE                 un programme relié au port (lrzsz, ...)
  loop                          ce qui est émis revient en réception
  kxtel                         la carte modem V23 KxTel (type de modem 2)
  minitel                       un Minitel utilisé comme modem (type de modem 3)
  none                          pas d'UART sur ce port
Une connexion ouverte au départ qui se termine le dit ; ALT-G la rappelle.

Environnement :
  ZOKA=MONO,MUET,NOMUSIC        pour cette session : sans couleur, sans effets
                                sonores, sans musique ANSI
  COMSPEC                       interpréteur de ALT-J (sinon SHELL, sinon /bin/sh)
  ZOKA_DRIVE_C                  dossier du lecteur C: (par défaut le dossier personnel)
  ZOKA_PACING=1                 les octets arrivent à la vitesse de la ligne
  ZOKA_CHARSET=utf-8            jeu de caractères du texte des lignes : cp437 (par
                                défaut, utf-8 sur ssh:), utf-8, iso-8859-1,
                                iso-8859-15 ; pour une seule ligne : VALEUR#utf-8
  ZOKA_SSH_ACCEPT=SHA256:...    accepte une fois la clé d'hôte SSH de cette empreinte
  ZOKA_CAST=séance.cast         enregistre la session (format asciinema v2) ;
                                un nom déjà pris reçoit un numéro (séance-1.cast)
  ZOKA_WAV=fichier.wav          enregistre ce que joue le haut-parleur
  ZOKA_AUDIO=off                haut-parleur muet
  ZOKA_PRINTER=écran.png        où imprime ImprEcran (Maj-F12) : image .ans, .png
                                ou .txt, sinon un fichier ; par défaut lp
  ZOKA_PRINT_FONT=police.psf    police de console des images PNG
  ZOKA_MOSAICS=sextants|blocks  mosaïques Vidéotex en sextants Unicode ou en
                                pavés CP437 (par défaut : selon le terminal)

La configuration (ALT-S) est enregistrée dans l'exécutable lui-même, ou, si
on ne peut pas l'écrire, dans $XDG_CONFIG_HOME/zoka/settings (par défaut
~/.config/zoka/settings), lu en premier au démarrage. Voir aussi man zoka.
)";
}

std::string version_text() {
  return std::string("zoka ") + kVersionText + " (build " ZOKA_VERSION ")\n";
}

std::string unknown_option_text(int argc, char** argv) {
  if (argc < 2 || !argv[1]) return "";
  const char* word = argv[1];
  // "-2 9600 N", "/2...": the auxiliary terminal's forms, checked by it.
  const bool option = (word[0] == '-' && word[1] == '-') ||
                      (word[0] == '-' && word[1] != 0 && !(word[1] >= '0' && word[1] <= '9'));
  if (!option) return "";
  return std::string("zoka: option inconnue : ") + word +
         " (zoka --help donne les formes reconnues)";
}

std::string info_option(int argc, char** argv) {
  if (argc != 2 || !argv[1]) return "";
  if (std::strcmp(argv[1], "--help") == 0 || std::strcmp(argv[1], "-h") == 0) return "--help";
  if (std::strcmp(argv[1], "--version") == 0) return "--version";
  return "";
}
