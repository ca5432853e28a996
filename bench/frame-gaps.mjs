// How steadily the window draws: the page counts its animation frames, and a gap between two of them
// is time in which the window presented nothing (its thread was held, or the page's).

/** Starts recording the time of every animation frame of the page; gives the page's clock now. */
export function watchFrames(app) {
  return app.inPage(() => {
    const stamps = [];
    window.frameStamps = stamps;
    const record = (stamp) => {
      stamps.push(stamp);
      requestAnimationFrame(record);
    };
    requestAnimationFrame(record);
    return performance.now();
  });
}

/** The page's clock now. */
export function pageNow(app) {
  return app.inPage(() => performance.now());
}

/** The longest time without a frame between `from` and `to` (the page's clock), edges included. */
export function longestFrameGap(app, from, to) {
  return app.inPage(
    (from, to) => {
      const inside = window.frameStamps.filter((stamp) => stamp > from && stamp < to);
      const edges = [from, ...inside, to];
      let longest = 0;
      for (let at = 1; at < edges.length; at++) longest = Math.max(longest, edges[at] - edges[at - 1]);
      return Math.round(longest);
    },
    from,
    to,
  );
}
