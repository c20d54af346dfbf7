#include "host/net/ssh_host_key.h"

#include <cstring>

namespace host {

namespace {

std::string sha256_fingerprint(const SshLibrary& ssh, ssh_session session) {
  ssh_key key = nullptr;
  if (ssh.ssh_get_server_publickey(session, &key) != SSH_OK) return "";
  unsigned char* hash = nullptr;
  size_t length = 0;
  std::string text;
  if (ssh.ssh_get_publickey_hash(key, SSH_PUBLICKEY_HASH_SHA256, &hash, &length) == 0) {
    char* printable = ssh.ssh_get_fingerprint_hash(SSH_PUBLICKEY_HASH_SHA256, hash, length);
    if (printable) text = printable;
    ssh.ssh_string_free_char(printable);
    ssh.ssh_clean_pubkey_hash(&hash);
  }
  ssh.ssh_key_free(key);
  return text;
}

}  // namespace

std::string check_host_key(const SshLibrary& ssh, ssh_session session, const char* accepted) {
  const ssh_known_hosts_e state = ssh.ssh_session_is_known_server(session);
  if (state == SSH_KNOWN_HOSTS_OK) return "";
  const std::string fingerprint = sha256_fingerprint(ssh, session);
  if (fingerprint.empty()) return "clé d'hôte illisible : connexion refusée";
  if (state == SSH_KNOWN_HOSTS_ERROR) {
    return "known_hosts illisible : connexion refusée (" + std::string(ssh.ssh_get_error(session)) +
           ")";
  }
  if (accepted && fingerprint == accepted) {
    if (ssh.ssh_session_update_known_hosts(session) != SSH_OK) {
      return "clé " + fingerprint + " acceptée mais known_hosts non écrit (" +
             ssh.ssh_get_error(session) + ")";
    }
    return "";
  }
  const std::string how =
      "pour l'accepter : " + std::string(kSshAcceptVariable) + "=" + fingerprint;
  if (state == SSH_KNOWN_HOSTS_CHANGED || state == SSH_KNOWN_HOSTS_OTHER) {
    return "clé d'hôte CHANGÉE " + fingerprint +
           " : connexion refusée ; si ce changement est attendu, " + how;
  }
  return "clé d'hôte inconnue " + fingerprint + " : connexion refusée ; " + how;
}

}  // namespace host
