// The stacking order of every overlay of the page, in one place so that no two views disagree about
// what lies above what. Higher numbers lie above lower ones. Every dialog takes its layer through
// ModalFrame, every menu through Menu (the transparent cover that closes the menu shares its layer).
// The z-10 and z-20 classes inside a card, row or control order that element's own pieces only, and
// are no layers.

export const layers = {
  startupWarnings: 600,
  /** The disk-space warning and the empty-folder notice: they stop a run and need an answer first. */
  runStopper: 500,
  /** The tag editor, the category and playlist confirmations, the item menu, the frame menu, the
   *  registration notices, the library import's confirmation and the document viewer. */
  notice: 400,
  /** The folder check, the new-files list, the bulk thumbnail choice, the drop overlay, the library
   *  import dialog and the About view. */
  dialog: 300,
  /** The registration's progress panel and the unregistered-file scan's results. */
  progress: 250,
  /** The settings dialog and the tag, item and thumbnail confirmations. */
  settings: 200,
  /** The player's thumbnail picker. */
  playerDialog: 50,
  /** The audio bar's menu, and the details of a hovered card. */
  popup: 50,
  /** The header, above the cards a hover lifts. */
  header: 30,
} as const;
