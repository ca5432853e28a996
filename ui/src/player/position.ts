// Where playback resumes and when the position is written back to the library.

/** A position seen for one item: the element's time while it was loaded with that item. */
export interface KnownPosition {
  videoId: string;
  time: number;
}

/**
 * A stored position is resumed only past the first second and before the last half second, so an
 * item watched to its end (or barely started) opens at its beginning. A duration that is not a
 * number never passes.
 */
export function isResumable(position: number, duration: number): boolean {
  return duration > 0 && position > 1 && position < duration - 0.5;
}

const minSaveGapMs = 5_000;
const minSavedTime = 2;
const minMove = 1;

/**
 * The position memory of one player. While playing, at most one save every 5 s and only after a
 * move of at least 1 s; forced saves (pause, leaving an item, before a rename or opening another
 * item) write whatever was seen last.
 *
 * Each seen position carries the id of the item the element was loaded with when it reported it,
 * and a save goes out only for the open item: a late event of the item just left can never be
 * written under the item that replaced it.
 */
export class PositionMemory {
  private openId: string | null = null;
  private known: KnownPosition | null = null;
  private lastSaved = -1;
  private lastSaveAt = 0;

  constructor(
    private readonly send: (videoId: string, position: number) => Promise<unknown>,
    private readonly now: () => number = Date.now,
  ) {}

  /** A new item is open: nothing is known of it yet. */
  open(videoId: string): void {
    this.openId = videoId;
    this.known = null;
    this.lastSaved = -1;
    this.lastSaveAt = 0;
  }

  see(videoId: string, time: number): void {
    this.known = { videoId, time };
  }

  /** Resolves once the save, if one was sent, has been answered; a failure is logged, not retried. */
  async save(force = false): Promise<void> {
    const known = this.known;
    if (!known || known.videoId !== this.openId) return;
    if (!force && this.throttled(known.time)) return;
    this.lastSaveAt = this.now();
    this.lastSaved = known.time;
    try {
      await this.send(known.videoId, known.time);
    } catch (error) {
      console.warn('[VideoPlayer] update_video_position failed:', error);
    }
  }

  private throttled(time: number): boolean {
    return (
      time < minSavedTime || this.now() - this.lastSaveAt < minSaveGapMs || Math.abs(time - this.lastSaved) < minMove
    );
  }
}
