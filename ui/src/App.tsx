/** Placeholder root view until the library browser lands. */
export function App() {
  return (
    <main className="flex h-full items-center justify-center bg-background text-text-primary">
      <h1 className="text-2xl font-semibold tracking-tight">Reelkeep</h1>
    </main>
  );
}
