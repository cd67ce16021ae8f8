'use strict';
// The fault switches. Operations are counted without the handshake
// commands (hello, isMaster), so the counts do not depend on the driver's
// monitoring.
//   --close-after N: each connection serves N operations; at its next one
//     the connection is closed without an answer.
//   --close-all-after N: the server serves N operations in all; at the next
//     one it closes every connection, and from then on closes each new
//     connection as soon as it is accepted.
//   --freeze-after N: the server serves N operations in all; from the next
//     one on it answers nothing at all, handshakes included, and closes
//     nothing: connections stay open and new ones are accepted, as with a
//     hung host (or a server stopped with SIGSTOP). SIGUSR2 freezes it the
//     same way at once, whatever the switches.
// Touched only from the event loop thread.

class Faults {
  constructor({ closeAfter = null, closeAllAfter = null, freezeAfter = null }, server) {
    this.closeAfter = closeAfter;
    this.closeAllAfter = closeAllAfter;
    this.freezeAfter = freezeAfter;
    this.server = server;
    this.operations = 0; // server-wide count
    this.tripped = false;
    this.frozen = false; // once set, every message of every connection is dropped unanswered
  }

  // From now on nothing is answered.
  freeze(why) {
    if (this.frozen) return;
    this.frozen = true;
    this.server.log(`${why}: answering nothing from now on`);
  }

  // Called on accept; false when the connection must go at once.
  accept(connection) {
    if (!this.tripped) return true;
    connection.close();
    return false;
  }

  // Called for each counted operation of `connection`, whose own count has
  // just been raised; false when the operation must not be served.
  admit(connection) {
    if (this.frozen) return false;
    this.operations++;
    if (this.freezeAfter !== null && this.operations > this.freezeAfter) {
      this.freeze(`--freeze-after ${this.freezeAfter} reached`);
      return false;
    }
    if (this.closeAllAfter !== null && !this.tripped && this.operations > this.closeAllAfter) {
      this.tripped = true;
      this.server.log(`--close-all-after ${this.closeAllAfter} reached: closing every connection`);
      this.server.closeAll();
    }
    if (this.tripped) {
      connection.close();
      return false;
    }
    if (this.closeAfter !== null && connection.operations > this.closeAfter) {
      connection.close(`--close-after ${this.closeAfter} reached`);
      return false;
    }
    return true;
  }
}

module.exports = { Faults };
