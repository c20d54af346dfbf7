#include "host/system_error_text.h"

#include <cerrno>

namespace host {

std::string system_error_text(int error) {
  switch (error) {
    case ENOENT:
      return "introuvable";
    case EACCES:
      return "accès refusé";
    case EPERM:
      return "opération non permise";
    case EBUSY:
      return "occupé";
    case ENXIO:
    case ENODEV:
      return "périphérique absent";
    case ENOTTY:
      return "ce n'est pas un terminal";
    case EIO:
      return "erreur d'entrée-sortie";
    case EISDIR:
      return "c'est un dossier";
    case ENOTDIR:
      return "un élément du chemin n'est pas un dossier";
    case EROFS:
      return "disque en lecture seule";
    case ENOSPC:
      return "disque plein";
    case EMFILE:
    case ENFILE:
      return "trop de fichiers ouverts";
    case ENOMEM:
      return "mémoire insuffisante";
    case ECONNREFUSED:
      return "connexion refusée";
    case ETIMEDOUT:
      return "délai de connexion dépassé";
    case ENETUNREACH:
      return "réseau inaccessible";
    case EHOSTUNREACH:
      return "hôte inaccessible";
    case ECONNRESET:
      return "connexion coupée par l'hôte";
    case EADDRINUSE:
      return "adresse déjà utilisée";
    case EADDRNOTAVAIL:
      return "adresse non disponible sur cette machine";
    case EAFNOSUPPORT:
      return "famille d'adresses non prise en charge";
    default:
      return "erreur système " + std::to_string(error);
  }
}

}  // namespace host
